#ifndef RUKO_TRANSPORT_SOCKET_IO_H
#define RUKO_TRANSPORT_SOCKET_IO_H

// The socket loops every read and write of the connection goes through: a call interrupted by a signal is
// made again, a short read or write is followed by the next call, and a call that moves nothing (0 at the
// end of the stream, -1 on an error or a time-out) ends the loop with that result.

#include <sys/types.h>

#include <cerrno>

namespace ruko {

// Makes `call(offset, remaining)` (one recv() or send() of at most `remaining` bytes at `offset`, returning
// what it returns) until at least `atLeast` of `atMost` bytes have moved. Returns the bytes moved (>=
// `atLeast`), or the failing call's 0 or -1 (errno as it left it); `*moved` always tells how many bytes
// moved, a failure included.
template <class Call>
int transferAtLeast(Call&& call, int atLeast, int atMost, int* moved) {
  int done = 0;
  while (done < atLeast) {
    const ssize_t r = call(done, atMost - done);
    if (r < 0 && errno == EINTR) {
      continue;
    }
    if (r <= 0) {
      *moved = done;
      return static_cast<int>(r);
    }
    done += static_cast<int>(r);
  }
  *moved = done;
  return done;
}

// The receive loop: reads at least `atLeast` and at most `atMost` bytes (whatever the socket holds, up to
// `atMost`, once `atLeast` are there). `flags` go to every recv() (MSG_OOB for the urgent byte).
int receiveAtLeast(int socketFd, char* data, int atLeast, int atMost, int* received, int flags = 0);

// The send loop: writes all `length` bytes, each send() at most kSendChunk of them. `flags` go to every
// send() in addition to MSG_NOSIGNAL.
int sendAll(int socketFd, const char* data, int length, int* written, int flags = 0);

// The most one send() is asked to write.
constexpr int kSendChunk = 1024;

}  // namespace ruko

#endif  // RUKO_TRANSPORT_SOCKET_IO_H
