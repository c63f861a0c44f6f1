#!/usr/bin/env python3
"""The guide's snippet runner reads snippets as written and points them at its own simulators."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide_snippets  # noqa: E402


class FakeSim:
    def __init__(self, port, control_port):
        self.port, self.control_port = port, control_port


def extract(text):
    with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as page:
        page.write(text)
    try:
        return guide_snippets.extract(page.name)
    finally:
        os.unlink(page.name)


class Extraction(unittest.TestCase):
    def test_blocks_keep_their_own_indentation_and_blank_lines(self):
        cases = [
            # (page, expected snippet text)
            ("```python guide\ndef f():\n    return 1\n\nf()\n```\n", "def f():\n    return 1\n\nf()\n"),
            # inside a list item: the fence's indentation is removed, the code's own kept
            ("1. run\n\n   ```python guide\n   if True:\n       pass\n\n   x = 1\n   ```\n",
             "if True:\n    pass\n\nx = 1\n"),
        ]
        for page, expected in cases:
            with self.subTest(page=page):
                snippets = extract(page)
                self.assertEqual(len(snippets), 1)
                self.assertEqual(snippets[0].text, expected)

    def test_only_marked_blocks_are_snippets_and_options_are_read(self):
        page = ("```cpp\nint main() {}\n```\n"
                "```cpp guide sims=0\nint main() { return 0; }\n```\n"
                "```python guide models=ruko_m05,ruko_m10 ready timeout=30\npass\n```\n")
        snippets = extract(page)
        self.assertEqual([(s.lang, s.sims, s.models, s.ready, s.timeout) for s in snippets],
                         [("cpp", 0, [], False, 120.0), ("python", 2, ["ruko_m05", "ruko_m10"], True, 30.0)])

    def test_an_unknown_option_or_an_open_block_is_refused(self):
        for page in ("```python guide color=red\npass\n```\n", "```python guide\npass\n"):
            with self.subTest(page=page), self.assertRaises(ValueError):
                extract(page)


class Ports(unittest.TestCase):
    def test_default_ports_become_those_of_the_snippets_simulators(self):
        sims = [FakeSim(40001, 40002), FakeSim(40003, 40004)]
        cases = [
            ('login("127.0.0.1", 8899)', 'login("127.0.0.1", 40001)'),
            ("ruko sim --control-port 8900 estop", "ruko sim --control-port 40002 estop"),
            ("connect(host, 8901); 8902", "connect(host, 40003); 40004"),
            # numbers that merely contain the digits stay
            ("x = 0.8899; y = 88990; z = 18899", "x = 0.8899; y = 88990; z = 18899"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(guide_snippets.with_ports(text, sims), expected)

    def test_without_simulators_nothing_changes(self):
        self.assertEqual(guide_snippets.with_ports("port 8899", []), "port 8899")


if __name__ == "__main__":
    unittest.main()
