/*
 * Handlers for the conveyor-tracking part of SimState: belt run state, direction and scale, the
 * one-value settings, calibration poses, the object queue, the encoder reading and recognition
 * blocks. Settings that affect belt motion call advanceConveyor at c.now before changing anything,
 * so the counts build up under the old settings up to this moment. Each setter parses and
 * validates first. A malformed body, or a context that is not ok, leaves the state untouched, and
 * every setter answers with commonReply. Encoder reads compute counts at c.now instead of
 * returning a stored total.
 */
#include <cmath>

#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

// ---- Conveyor tracking ---------------------------------------------------------------------------------------------

namespace {

// A value-list request that must carry exactly one value.
template <typename List, typename T>
bool oneValue(Ctx& c, T* value) {
  List request;
  if (!c.parse(request)) return false;
  if (request.value_size() != 1) {
    c.malformed = true;
    return false;
  }
  *value = request.value(0);
  return true;
}

// A pose of a conveyor request; false (the request malformed) when a value is not finite.
bool readPose(Ctx& c, const common::Pos& position, const common::Ori& ori, SimPose* pose) {
  // The order is position x, y, z, then the quaternion with w first; the two assignments below
  // depend on this order.
  const double values[7] = {position.x(), position.y(), position.z(), ori.w(), ori.x(), ori.y(), ori.z()};
  for (double value : values) {
    if (!std::isfinite(value)) {
      c.malformed = true;
      return false;
    }
  }
  pose->position = {values[0], values[1], values[2]};
  pose->orientation = {values[3], values[4], values[5], values[6]};
  return true;
}

}  // namespace

std::string conveyorEncoderReset(Ctx& c) {
  if (c.ok()) {
    // Advancing first settles the belt at c.now, so the zero takes effect from this moment.
    advanceConveyor(c.s, c.now);
    c.s.conveyorCounts = 0.0;
  }
  return commonReply(c);
}

// 94 starts the belt, 95 stops it; the counts so far are kept either way.
std::string conveyorRun(Ctx& c) {
  if (c.ok()) {
    advanceConveyor(c.s, c.now);
    // Any request type other than setConveyorStartup stops the belt.
    c.s.conveyor.running = c.request.type == cmd::setConveyorStartup;
  }
  return commonReply(c);
}

std::string conveyorDirection(Ctx& c) {
  int direction = 0;
  // The body is parsed before c.ok() is checked, so a malformed body is flagged even when the
  // context has already failed.
  if (oneValue<comm::ProtoCommunicationIntVector>(c, &direction) && c.ok()) {
    advanceConveyor(c.s, c.now);
    c.s.conveyor.direction = direction;
  }
  return commonReply(c);
}

std::string conveyorCountsPerMetre(Ctx& c) {
  int counts = 0;
  // Negative counts are refused; zero is accepted.
  if (!oneValue<comm::ProtoCommunicationIntVector>(c, &counts)) return commonReply(c);
  if (c.ok() && counts < 0) c.code = kRefused;
  if (c.ok()) {
    advanceConveyor(c.s, c.now);
    c.s.conveyor.countsPerMetre = counts;
  }
  return commonReply(c);
}

namespace {

// The one-value settings (98, 100 to 102, 106 to 108).
template <double ConveyorState::*Field>
std::string setConveyorValue(Ctx& c) {
  double value = 0.0;
  if (!oneValue<comm::ProtoCommunicationDoubleVector>(c, &value)) return commonReply(c);
  // NaN or infinity makes the request malformed rather than refused.
  if (!std::isfinite(value)) {
    c.malformed = true;
    return commonReply(c);
  }
  if (c.ok()) {
    advanceConveyor(c.s, c.now);  // a new belt speed counts from now on
    c.s.conveyor.*Field = value;
  }
  return commonReply(c);
}

// The camera (97) and the tracking tool (109).
template <SimPose ConveyorState::*Field>
std::string setConveyorPose(Ctx& c) {
  common::ToolKinematicsParam request;
  SimPose pose;
  // The pose is written only when the body parses and all seven values are finite.
  if (c.parse(request) && readPose(c, request.toolposition(), request.toolori(), &pose) && c.ok()) {
    c.s.conveyor.*Field = pose;
  }
  return commonReply(c);
}

}  // namespace

std::string setConveyorCameraCalib(Ctx& c) {
  return setConveyorPose<&ConveyorState::cameraCalib>(c);
}
std::string setConveyorTool(Ctx& c) {
  return setConveyorPose<&ConveyorState::tool>(c);
}
std::string setConveyorVelocity(Ctx& c) {
  return setConveyorValue<&ConveyorState::velocity>(c);
}
std::string setConveyorStartWindowUpstream(Ctx& c) {
  return setConveyorValue<&ConveyorState::startWindowUpstream>(c);
}
std::string setConveyorStartWindowDownstream(Ctx& c) {
  return setConveyorValue<&ConveyorState::startWindowDownstream>(c);
}
std::string setConveyorTrackDownstream(Ctx& c) {
  return setConveyorValue<&ConveyorState::trackDownstream>(c);
}
std::string setConveyorMaxVelc(Ctx& c) {
  return setConveyorValue<&ConveyorState::maxVelc>(c);
}
std::string setConveyorMaxAcc(Ctx& c) {
  return setConveyorValue<&ConveyorState::maxAcc>(c);
}
std::string setConveyorSystemDelay(Ctx& c) {
  return setConveyorValue<&ConveyorState::systemDelay>(c);
}

std::string enableConveyorTrack(Ctx& c) {
  // Takes no body and only sets the flag.
  if (c.ok()) c.s.conveyor.trackingEnabled = true;
  return commonReply(c);
}

std::string conveyorEncoder(Ctx& c) {
  comm::ProtoCommunicationIntVectorResponse reply;
  reply.set_num(1);
  // The value is computed and sent even when c.code carries an error.
  reply.add_value(conveyorEncoderValue(conveyorCountsAt(c.s, c.now)));
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string appendConveyorObject(Ctx& c) {
  common::ProtoConveyorTrackValuePoint request;
  ConveyorObject object;
  if (!c.parse(request) || !readPose(c, request.position(), request.ori(), &object.pose)) return commonReply(c);
  // Once the queue holds kConveyorQueueCapacity objects, each further append is refused and the
  // object is dropped.
  if (c.ok() && c.s.conveyor.queue.size() >= kConveyorQueueCapacity) c.code = kRefused;
  if (c.ok()) {
    object.timestamp = request.timestamp();
    c.s.conveyor.queue.push_back(object);
  }
  return commonReply(c);
}

namespace {

bool isByte(int value) {
  return value >= 0 && value <= 255;
}

}  // namespace

// A block: type, length, then exactly `length` bytes (at most 255), every one of them a byte.
std::string setRecognition(Ctx& c) {
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return commonReply(c);
  // For example, [3, 2, 10, 20] is well formed because length 2 equals 4 − 2, while [3, 2, 10] is
  // not. The loop also checks the type and the length, so they too must lie in 0 to 255.
  bool wellFormed = request.value_size() >= 2 && request.value(1) == request.value_size() - 2;
  for (int i = 0; wellFormed && i < request.value_size(); ++i) wellFormed = isByte(request.value(i));
  if (!wellFormed) {
    c.malformed = true;
    return commonReply(c);
  }
  // Replaces any earlier block stored for the same type.
  if (c.ok()) c.s.recognition[request.value(0)].assign(request.value().begin() + 2, request.value().end());
  return commonReply(c);
}

// A type never set answers with length 0 and no bytes.
std::string getRecognition(Ctx& c) {
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return commonReply(c);
  if (request.value_size() < 1) {
    c.malformed = true;
    return commonReply(c);
  }
  const auto found = c.s.recognition.find(request.value(0));
  comm::ProtoCommunicationIntVectorResponse reply;
  // The reply echoes the type, then the length, then the bytes. A stored {10, 20} for type 3
  // answers [3, 2, 10, 20] with num 4, and an unset type answers [type, 0] with num 2.
  reply.add_value(request.value(0));
  if (found == c.s.recognition.end()) {
    reply.add_value(0);
  } else {
    reply.add_value(static_cast<int>(found->second.size()));
    for (int value : found->second) reply.add_value(value);
  }
  reply.set_num(reply.value_size());
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

}  // namespace sim
}  // namespace ruko
