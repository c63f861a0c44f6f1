#include "transport/receive_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ruko {

BufferedByteSource::BufferedByteSource(int capacity, Receive receive, std::function<bool()> stopping)
    : m_capacity(std::max(capacity, 4)),
      m_data(new char[static_cast<size_t>(m_capacity)]),
      m_receive(std::move(receive)),
      m_stopping(std::move(stopping)) {}

int BufferedByteSource::peek(char* data, int length) {
  if (length <= 0) {
    return 0;
  }
  length = std::min(length, m_capacity);
  if (buffered() < length) {
    // Room for the rest of the look, and for as much more as the stream holds.
    const int kept = buffered();
    std::memmove(m_data.get(), m_data.get() + m_begin, static_cast<size_t>(kept));
    m_begin = 0;
    m_end = kept;
    int received = 0;
    const int r = m_receive(m_data.get() + m_end, length - kept, m_capacity - m_end, &received);
    m_end += received;
    if (r < 0) {
      return -1;  // the rest may still come: the bytes stay for the next look
    }
    // r == 0: the end of the stream; what was seen is all that will come.
  }
  const int seen = std::min(buffered(), length);
  std::memcpy(data, m_data.get() + m_begin, static_cast<size_t>(seen));
  return seen;
}

int BufferedByteSource::read(char* data, int length) {
  if (length <= 0) {
    return 0;
  }
  const int taken = std::min(buffered(), length);
  std::memcpy(data, m_data.get() + m_begin, static_cast<size_t>(taken));
  m_begin += taken;
  if (taken == length) {
    return length;
  }
  // The buffer is empty now.
  const int rest = length - taken;
  m_begin = 0;
  m_end = 0;
  int received = 0;
  if (rest > m_capacity) {
    const int r = m_receive(data + taken, rest, rest, &received);
    return r == rest ? length : r;
  }
  const int r = m_receive(m_data.get(), rest, m_capacity, &received);
  if (r <= 0) {
    return r;  // what this read had taken is lost
  }
  std::memcpy(data + taken, m_data.get(), static_cast<size_t>(rest));
  m_begin = rest;
  m_end = received;
  return length;
}

}  // namespace ruko
