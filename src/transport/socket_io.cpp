/*
 * Binds the shared transfer loop to the socket calls: a receive returns once at least atLeast
 * bytes have arrived, while a send keeps going until all length bytes are out, in pieces of at
 * most kSendChunk.
 */
#include "transport/socket_io.h"

#include <sys/socket.h>

#include <algorithm>

namespace ruko {

int receiveAtLeast(int socketFd, char* data, int atLeast, int atMost, int* received, int flags) {
  return transferAtLeast(
      [&](int offset, int remaining) { return recv(socketFd, data + offset, static_cast<size_t>(remaining), flags); },
      atLeast, atMost, received);
}

int sendAll(int socketFd, const char* data, int length, int* written, int flags) {
  return transferAtLeast(
      [&](int offset, int remaining) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with -1 instead of raising SIGPIPE, so
        // the loop ends with that result rather than the process being signalled.
        return send(socketFd, data + offset, static_cast<size_t>(std::min(kSendChunk, remaining)),
                    MSG_NOSIGNAL | flags);
      },
      length, length, written);
}

}  // namespace ruko
