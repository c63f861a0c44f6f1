#!/usr/bin/env bash
# Debian packages of the SDK: libruko-sdk2, libruko-sdk-dev, ruko-sim, and ruko-tools and python3-ruko when the
# CLI and the Python module are built. They land in build/packages/; install them with
#   sudo apt install ./build/packages/*.deb
# A Release tree for the /usr prefix is configured in build/package (tests, benchmarks and examples off).
# lintian, when present, reviews them; docs/packaging.md explains the tags it still reports.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DRUKO_BUILD_TESTS=OFF -DRUKO_BUILD_BENCH=OFF -DRUKO_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build/package -j "$(nproc)"
rm -rf build/package/packages build/packages
(cd build/package && cpack -G DEB >/dev/null)
mkdir -p build/packages
cp build/package/packages/*.deb build/packages/
ls -1 build/packages/
if command -v lintian >/dev/null 2>&1; then
  echo "lintian:"
  lintian --suppress-tags-from-file tools/lintian-explained build/packages/*.deb 2>&1 | grep -v "running with root privileges" || true
fi
