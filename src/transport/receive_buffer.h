#ifndef RUKO_TRANSPORT_RECEIVE_BUFFER_H
#define RUKO_TRANSPORT_RECEIVE_BUFFER_H

#include <functional>
#include <memory>

#include "transport/packet_reader.h"

namespace ruko {

// A byte source that takes from its stream whatever is there, up to its capacity, in one receive, and then
// serves looks and reads from memory: a burst of packets costs one receive, not several per packet.
//
// Its looks and reads wait for the stream where memory runs short, exactly as reads straight from the
// stream would: a look waits for the rest of its bytes and keeps what it saw when the receive gives up (-1);
// a read that the stream cannot complete loses what it had taken. A read too large for the buffer takes
// the part not yet buffered straight into its destination.
class BufferedByteSource final : public ByteSource {
 public:
  // Has receiveAtLeast's contract: at least `atLeast` and at most `atMost` bytes into `data`; returns the
  // count, or 0 at the end of the stream, -1 on an error or time-out; `*received` always tells how many.
  using Receive = std::function<int(char* data, int atLeast, int atMost, int* received)>;

  BufferedByteSource(int capacity, Receive receive, std::function<bool()> stopping = {});

  int peek(char* data, int length) override;
  int read(char* data, int length) override;
  bool stopping() const override { return m_stopping && m_stopping(); }

  // Bytes received and not yet consumed.
  int buffered() const { return m_end - m_begin; }

 private:
  int m_capacity;
  std::unique_ptr<char[]> m_data;
  int m_begin = 0;
  int m_end = 0;
  Receive m_receive;
  std::function<bool()> m_stopping;
};

}  // namespace ruko

#endif  // RUKO_TRANSPORT_RECEIVE_BUFFER_H
