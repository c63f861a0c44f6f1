#ifndef RUKO_TRANSPORT_HOST_ADDRESS_H
#define RUKO_TRANSPORT_HOST_ADDRESS_H

#include <string>

namespace ruko {

/**
 * The dotted IPv4 address of `host`: a dotted quad as it is, anything else resolved by name (IPv4, the first
 * address). False with the resolver's reason when the name does not resolve. May block on the name service.
 */
bool resolveIpv4Host(const char* host, std::string& address, std::string& reason);

}  // namespace ruko

#endif
