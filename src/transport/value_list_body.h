#ifndef RUKO_TRANSPORT_VALUE_LIST_BODY_H
#define RUKO_TRANSPORT_VALUE_LIST_BODY_H

// The typed call path (RobotControlServices::callSet / callGet) for settings that travel as a flat list of
// integers or doubles: body builders (the list is copied in, so it may be a temporary at the call site) and
// a reply decoder.

#include <utility>
#include <vector>

#include "codec/protoencodedecode.h"

namespace ruko {

inline auto intListBody(std::vector<int> values) {
  return [values = std::move(values)](char** data, int* size) {
    return ProtoEncodeDecode::getRequest_intTypeValueVector(data, size, values);
  };
}

inline auto doubleListBody(std::vector<double> values) {
  return [values = std::move(values)](char** data, int* size) {
    return ProtoEncodeDecode::getRequest_doubleTypeValueVector(data, size, values);
  };
}

// Decodes an integer list reply and hands the list to `take(const std::vector<int>&)` whatever the
// controller's code, which the call path maps afterwards.
template <class Take>
auto intListReply(Take take) {
  return [take = std::move(take)](const char* data, int size, int& serverCode) {
    std::vector<int> values;
    if (!ProtoEncodeDecode::resolveResponse_intTypeValueVector(data, size, values, serverCode)) {
      return false;
    }
    take(values);
    return true;
  };
}

}  // namespace ruko

#endif  // RUKO_TRANSPORT_VALUE_LIST_BODY_H
