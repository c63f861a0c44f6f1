// Recognition parameter blocks and seam-tracking parameters: packed, sent, received and unpacked.
#include "peripheral/robototherservice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/protoencodedecode.h"
#include "transport/robotcontrolservices.h"
#include "transport/value_list_body.h"
#include "util/finite.h"
#include "util/log.h"

using namespace ruko_robot_namespace;
using PED = ProtoEncodeDecode;
using CMT = CommunicationMateType;

namespace {

// The most block bytes that travel: the length is one byte.
constexpr int kMaxBlockBytes = 255;
// A reply carries the type and the length before the bytes.
constexpr size_t kBlockHeader = 2;

// A waypoint passes only when its Cartesian position, its orientation and all six joint angles are
// finite; both road points of a seam-tracking record are checked this way.
bool finiteWaypoint(const wayPoint_S& waypoint) {
  return ruko::finitePose(waypoint.cartPos.position, waypoint.orientation) && ruko::allFinite(waypoint.jointpos, 6);
}

bool finiteSeamTrack(const SeamTracking& seamTrack) {
  // maxVel and maxAcc are copied into a two-element array so that allFinite can check them in one
  // call, next to the three-value position error.
  const double limits[2] = {seamTrack.maxVel, seamTrack.maxAcc};
  return finiteWaypoint(seamTrack.currentRoadPoint) && finiteWaypoint(seamTrack.nextRoadPoint) &&
         ruko::allFinite(seamTrack.currentPosError, 3) && ruko::allFinite(limits, 2);
}

// Fills a zeroed record from a reply list [type, length, bytes...]; a list of two values or fewer fills nothing.
void unpackBlock(const std::vector<int>& values, RobotRecongnitionParam& param) {
  // kBlockHeader is 2, so a reply of only [type, length], or anything shorter, leaves the zeroed
  // record exactly as it is.
  if (values.size() <= kBlockHeader) {
    return;
  }
  param.type = static_cast<uint8_t>(values[0]);
  param.length = static_cast<uint8_t>(values[1]);
  // Three limits apply. Example: the reply [7, 10, 1, 2, 3] claims length 10 but carries only 3
  // bytes, so count = min(10, 255, 3) = 3 and data[0..2] become 1, 2, 3, while param.length still
  // reads 10.
  const size_t count =
      std::min({static_cast<size_t>(param.length), static_cast<size_t>(kMaxBlockBytes), values.size() - kBlockHeader});
  for (size_t i = 0; i < count; ++i) {
    param.data[i] = static_cast<uint8_t>(values[i + kBlockHeader]);
  }
}

}  // namespace

robotOtherService::robotOtherService(RobotControlServices* robotBaseService) : m_robotBaseService(robotBaseService) {}

// ---- Recognition parameters ------------------------------------------------------------------------------

int robotOtherService::setRobotRecognitionParam(const RobotRecongnitionParam& param) {
  // The byte copy is capped at 255, but param.length itself is still sent unchanged as the second
  // value.
  const int bytes = std::min(static_cast<int>(param.length), kMaxBlockBytes);
  std::vector<int> values;
  values.reserve(kBlockHeader + static_cast<size_t>(bytes));
  values.push_back(param.type);
  values.push_back(param.length);
  // Each data byte becomes one int element after the type and the length; the finished list is
  // moved into the body.
  values.insert(values.end(), param.data, param.data + bytes);
  return m_robotBaseService->callSet(
      CMT::CommunicationType_setRobotRecognitionParam,
      "sdk log: Make CommunicationType_setRobotRecognitionParam protobuf content failed.",
      ruko::intListBody(std::move(values)));
}

int robotOtherService::getRobotRecognitionParam(int type, RobotRecongnitionParam& param) {
  // The range check comes before the memset, so a refused call leaves param as the caller passed
  // it.
  if (type < 0 || type > 255) {
    ruko::logPrint(LL_ERROR, "sdk log: getRobotRecognitionParam: type %d is not a byte.", type);
    return ErrCode_ParamError;
  }
  // Zeroing first means every field the reply does not reach reads 0, including data past the
  // copied count.
  std::memset(&param, 0, sizeof(param));
  return m_robotBaseService->callGet(
      CMT::CommunicationType_getRobotRecognitionParam,
      "sdk log: Make CommunicationType_getRobotRecognitionParam protobuf content failed.", ruko::intListBody({type}),
      ErrCode_ResolveResponseFailed, "sdk log: Resolve getRobotRecognitionParam response failed.",
      ruko::intListReply([&param](const std::vector<int>& values) { unpackBlock(values, param); }));
}

// ---- Seam tracking ---------------------------------------------------------------------------------------

int robotOtherService::setSeamTrackingParameters(const SeamTracking& seamTrack) {
  if (!finiteSeamTrack(seamTrack)) {
    ruko::logPrint(LL_ERROR, "sdk log: setSeamTrackingParameters: a value is not finite.");
    return ErrCode_ParamError;
  }
  // Unlike the recognition block, this record is encoded by its own request builder rather than
  // sent as an int list.
  return m_robotBaseService->callSet(
      CMT::CommunicationType_setSeamTrackingParameters,
      "sdk log: Make CommunicationType_setSeamTrackingParameters protobuf content failed.",
      [&seamTrack](char** d, int* s) { return PED::getRequest_SeamTracking(d, s, seamTrack); });
}

int robotOtherService::getSeamTrackingParameters(SeamTracking& seamTrack) {
  // This callGet form sends no request body; the lambda decodes the reply straight into seamTrack
  // and reports the controller's code through `code`.
  return m_robotBaseService->callGet(CMT::CommunicationType_getSeamTrackingParameters, ErrCode_ResolveResponseFailed,
                                     "sdk log: Resolve getSeamTrackingParameters response failed.",
                                     [&seamTrack](const char* d, int s, int& code) {
                                       return PED::resolveResponse_SeamTracking(d, s, seamTrack, code);
                                     });
}
