/*
 * Turns a host string into dotted IPv4 text. A literal dotted quad passes straight through;
 * anything else goes to getaddrinfo, restricted to IPv4 stream addresses, and the first address
 * returned is formatted.
 */
#include "transport/host_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ruko {

bool resolveIpv4Host(const char* host, std::string& address, std::string& reason) {
  if (host == nullptr || *host == '\0') {
    reason = "empty host";
    return false;
  }
  in_addr dotted{};
  // inet_pton with AF_INET takes only the full dotted-decimal form, so a name such as localhost
  // falls through to the resolver.
  if (inet_pton(AF_INET, host, &dotted) == 1) {
    address = host;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int error = getaddrinfo(host, nullptr, &hints, &found);
  if (error != 0 || found == nullptr) {
    reason = error != 0 ? gai_strerror(error) : "no IPv4 address";
    // The list is freed on every path that received one.
    if (found != nullptr) freeaddrinfo(found);
    return false;
  }
  char text[INET_ADDRSTRLEN] = {};
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  if (!ok) {
    reason = "no IPv4 address";
    return false;
  }
  address = text;
  return true;
}

}  // namespace ruko
