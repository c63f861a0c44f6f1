/*
 * Serves the tuning requests: fixed-length value lists, the force sensor, mode switches, weave and
 * force-control attributes. Each set type is paired with a get type through doubleListSetters, and
 * the list is stored under the get type so the get reads back what the set wrote. Setters check
 * the request's length before anything else and change state only when c.ok() holds. Force
 * readings are taken from forceSensorReading at the request's time.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sensor.pb.h"
#include "sim_handlers.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

// ---- Value lists (set and get share one store, keyed by the get type)
// ---------------------------------------------------------------------------------------------------

namespace {

// Set type -> (get type that reports it, list length).
const std::map<int, std::pair<int, int>>& doubleListSetters() {
  // For example, setJointRangeOfMotion needs exactly 13 doubles, which are stored under
  // getJointRangeOfMotion.
  static const std::map<int, std::pair<int, int>> table{
      {cmd::setJointRangeOfMotion, {cmd::getJointRangeOfMotion, 13}},
      {cmd::setRegulateSpeedModeConfig, {cmd::getRegulateSpeedModeConfig, 14}},
      {cmd::setForceControlModeAdmittancePatam_V4010000, {cmd::getForceControlModeAdmittancePatam_V4010000, 18}},
      {cmd::setForceControlModeExploreForceParam_V4010000, {cmd::getForceControlModeExploreForceParam_V4010000, 2}}};
  return table;
}

}  // namespace

std::string setDoubleList(Ctx& c) {
  comm::ProtoCommunicationDoubleVector request;
  if (!c.parse(request)) return commonReply(c);
  // at throws std::out_of_range for a type missing from the table, so this handler serves only the
  // four listed set types.
  const auto& entry = doubleListSetters().at(c.type);
  if (request.value_size() != entry.second) {
    c.malformed = true;
    return commonReply(c);
  }
  // assign replaces the whole stored list.
  if (c.ok()) c.s.doubleLists[entry.first].assign(request.value().begin(), request.value().end());
  return commonReply(c);
}

std::string getDoubleList(Ctx& c) {
  comm::ProtoCommunicationDoubleVectorResponse reply;
  // The list is keyed by the get type, matching where setDoubleList stored it.
  const std::vector<double>& values = c.s.doubleLists[c.type];
  reply.set_num(static_cast<int>(values.size()));
  for (double value : values) reply.add_value(value);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// ---- Force sensor ------------------------------------------------------------------------------------------------

std::string forceSensorData(Ctx& c) {
  const std::array<double, 6> reading = forceSensorReading(c.s, c.now);
  common::ProtoForceSensorDataResponse reply;
  common::ProtoForceSensorData* data = reply.mutable_forcesensordata();
  data->set_data1(reading[0]);
  data->set_data2(reading[1]);
  data->set_data3(reading[2]);
  data->set_data4(reading[3]);
  data->set_data5(reading[4]);
  data->set_data6(reading[5]);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

// The same reading as a list of six doubles (128).
std::string realtimeForceData(Ctx& c) {
  const std::array<double, 6> reading = forceSensorReading(c.s, c.now);
  comm::ProtoCommunicationDoubleVectorResponse reply;
  reply.set_num(static_cast<int>(reading.size()));
  for (double value : reading) reply.add_value(value);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string zeroForceSensor(Ctx& c) {
  // Takes the sensor load at this moment as the new zero.
  if (c.ok()) c.s.forceSensorZero = forceSensorLoad(c.now);
  return commonReply(c);
}

namespace {

// An int list [1 or 0] that switches one of the arm's modes.
std::string switchMode(Ctx& c, bool ArmState::*mode) {
  // Exactly one value is required. Any nonzero value turns the mode on, so [2] acts like [1].
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return commonReply(c);
  if (request.value_size() != 1) {
    c.malformed = true;
    return commonReply(c);
  }
  if (c.ok()) c.s.arm.*mode = request.value(0) != 0;
  return commonReply(c);
}

}  // namespace

std::string regulateSpeedMode(Ctx& c) {
  return switchMode(c, &ArmState::regulateSpeedMode);
}
std::string forceControlMode(Ctx& c) {
  return switchMode(c, &ArmState::forceControlMode);
}
std::string forceControlPlan(Ctx& c) {
  return switchMode(c, &ArmState::forceControlPlan);
}

std::string setWeave(Ctx& c) {
  std::vector<double> values;
  if (!requestDoubles(c, 6, &values)) return commonReply(c);
  // Exactly six doubles are required, and they overwrite weave from its start.
  if (c.ok()) std::copy(values.begin(), values.end(), c.s.arm.weave.begin());
  return commonReply(c);
}

// The attribute (1 deviation, 2 limits, 3 stiffness, 4 damping, 5 mass), then its six values.
std::string setForceControlAttributes(Ctx& c) {
  std::vector<double> values;
  if (!requestDoubles(c, 7, &values)) return commonReply(c);
  const double attribute = values[0];
  // The attribute must be a whole number from 1 to 5, so 2.5 or 6 is refused; the negated
  // comparison also refuses NaN. A refusal makes c.ok() fail, so nothing is copied.
  if (!(attribute >= 1.0 && attribute <= 5.0) || attribute != std::floor(attribute)) c.code = kRefused;
  if (c.ok()) {
    // Attribute n fills row n − 1; for example, 3 (stiffness) writes the six values into row 2.
    std::copy(values.begin() + 1, values.end(),
              c.s.arm.forceControlAttributes[static_cast<size_t>(attribute) - 1].begin());
  }
  return commonReply(c);
}

std::string calibToolAndSensor(Ctx& c) {
  peripheral::ProtoFtSensorCalibParam request;
  // Once the request parses, its contents are not used. The reply is one result of zeros: three
  // force, torque, centroid and angle values each, and a mass of 0.
  if (!c.parse(request)) return commonReply(c);
  peripheral::ProtoResponseFtSensorCalibResult reply;
  peripheral::ProtoFtSensorCalibResult* result = reply.add_ftsensorcalibresult();
  for (int i = 0; i < 3; ++i) {
    result->mutable_wrench()->add_force(0);
    result->mutable_wrench()->add_torque(0);
    result->add_centroid(0);
    result->add_angle(0);
  }
  result->set_mass(0);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

}  // namespace sim
}  // namespace ruko
