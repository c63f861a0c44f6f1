/*
 * Handlers for the interface board's digital and analog I/O and for the tool's I/O. Board values
 * live in vectors in c.s.io. Reads list them with the vector index as the address, and single
 * reads and writes check the address against the vector's size, refusing anything past it. The
 * tool's supply type and pin directions change only through changeTool, which applies a change at
 * once, holds it back for toolChangeLag reads, or drops it when toolChangeSticky is set. Each
 * handler that reports that configuration calls readTool first to count the reads down and apply a
 * due change. Tool pin levels are written directly.
 */
#include <algorithm>

#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

// ---- Interface board and tool I/O -------------------------------------------------------------------------------

namespace {

// One descriptor per value, with the vector index as the address and type 0.
template <typename Values>
std::string digitalAll(Ctx& c, const Values& values) {
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  for (size_t i = 0; i < values.size(); ++i) {
    comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
    io->set_addr(static_cast<uint32_t>(i));
    io->set_type(0);
    io->set_value(values[i]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string analogAll(Ctx& c, const std::vector<float>& values) {
  comm::ProtoCommunicationRobotAnalogIOData reply;
  reply.set_type(0);
  for (size_t i = 0; i < values.size(); ++i) {
    comm::ProtoRobotAnalogIODesc* io = reply.add_iodesc();
    io->set_addr(static_cast<uint32_t>(i));
    io->set_type(0);
    io->set_value(values[i]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

}  // namespace

std::string boardDI(Ctx& c) {
  return digitalAll(c, c.s.io.boardDI);
}
std::string boardDO(Ctx& c) {
  return digitalAll(c, c.s.io.boardDO);
}
std::string boardAI(Ctx& c) {
  return analogAll(c, c.s.io.boardAI);
}
std::string boardAO(Ctx& c) {
  return analogAll(c, c.s.io.boardAO);
}

namespace {

// A digital request's first entry, or nothing (malformed).
const comm::ProtoRobotDiagnosisIODesc* firstDigital(Ctx& c, comm::ProtoCommunicationRobotDiagnosisIOData& request) {
  if (!c.parse(request)) return nullptr;
  if (request.iodesc_size() < 1) {
    c.malformed = true;
    return nullptr;
  }
  // Points into `request`, so it is valid only while the caller's request object lives; each
  // caller keeps that object in its own scope.
  return &request.iodesc(0);
}

const comm::ProtoRobotAnalogIODesc* firstAnalog(Ctx& c, comm::ProtoCommunicationRobotAnalogIOData& request) {
  if (!c.parse(request)) return nullptr;
  if (request.iodesc_size() < 1) {
    c.malformed = true;
    return nullptr;
  }
  return &request.iodesc(0);
}

}  // namespace

std::string oneDigital(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return commonReply(c);
  const std::vector<uint32_t>& values =
      c.request.type == cmd::GetInterfaceBoardOneDIStatus ? c.s.io.boardDI : c.s.io.boardDO;
  // An address past the end is refused, but a reply is still built that echoes the address and
  // carries the value 0.
  if (entry->addr() >= values.size()) c.code = kRefused;
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
  io->set_addr(entry->addr());
  io->set_type(0);
  io->set_value(entry->addr() < values.size() ? values[entry->addr()] : 0);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string oneAnalog(Ctx& c) {
  comm::ProtoCommunicationRobotAnalogIOData request;
  const comm::ProtoRobotAnalogIODesc* entry = firstAnalog(c, request);
  if (entry == nullptr) return commonReply(c);
  const std::vector<float>& values =
      c.request.type == cmd::GetInterfaceBoardOneAIStatus ? c.s.io.boardAI : c.s.io.boardAO;
  if (entry->addr() >= values.size()) c.code = kRefused;
  comm::ProtoCommunicationRobotAnalogIOData reply;
  reply.set_type(0);
  comm::ProtoRobotAnalogIODesc* io = reply.add_iodesc();
  io->set_addr(entry->addr());
  io->set_type(0);
  io->set_value(entry->addr() < values.size() ? values[entry->addr()] : 0.0f);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string setBoardDO(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return commonReply(c);
  if (entry->addr() >= c.s.io.boardDO.size()) c.code = kRefused;
  // Any nonzero value is stored as 1.
  if (c.ok()) c.s.io.boardDO[entry->addr()] = entry->value() != 0 ? 1 : 0;
  return commonReply(c);
}

std::string setBoardAO(Ctx& c) {
  comm::ProtoCommunicationRobotAnalogIOData request;
  const comm::ProtoRobotAnalogIODesc* entry = firstAnalog(c, request);
  if (entry == nullptr) return commonReply(c);
  if (entry->addr() >= c.s.io.boardAO.size()) c.code = kRefused;
  // The analog value is stored as sent; only the address is checked.
  if (c.ok()) c.s.io.boardAO[entry->addr()] = entry->value();
  return commonReply(c);
}

namespace {

// A change of the tool's supply or pin directions, shown as IoState asks: now, after some reads, or never.
void changeTool(SimState& s, int powerType, const std::array<uint32_t, 4>& pinOutput) {
  // With sticky set, the change is dropped and any pending change is left as it was.
  if (s.io.toolChangeSticky) return;
  // A lag of 0 or less applies the change now and discards any pending one.
  if (s.io.toolChangeLag <= 0) {
    s.toolChangePending = false;
    s.io.toolPowerType = powerType;
    s.io.toolPinOutput = pinOutput;
    return;
  }
  s.toolChangePending = true;
  s.pendingPowerType = powerType;
  s.pendingPinOutput = pinOutput;
  // With a lag of 2, the first two reads count 2 down to 0 and still answer the old configuration;
  // the third read applies the change and answers the new one.
  s.pendingReadsLeft = s.io.toolChangeLag;
}

// The configuration a change would start from: the pending one, if any, so that changes do not undo each other.
void toolTarget(const SimState& s, int* powerType, std::array<uint32_t, 4>* pinOutput) {
  *powerType = s.toolChangePending ? s.pendingPowerType : s.io.toolPowerType;
  *pinOutput = s.toolChangePending ? s.pendingPinOutput : s.io.toolPinOutput;
}

// Every read of the tool's configuration passes here before it is answered.
void readTool(SimState& s) {
  if (!s.toolChangePending) return;
  if (s.pendingReadsLeft > 0) {
    --s.pendingReadsLeft;
    return;
  }
  // Reached only when the countdown has run out, so the pending values replace the visible ones
  // here.
  s.toolChangePending = false;
  s.io.toolPowerType = s.pendingPowerType;
  s.io.toolPinOutput = s.pendingPinOutput;
}

std::string oneDigitalReply(Ctx& c, uint32_t value) {
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
  io->set_addr(0);
  io->set_type(0);
  io->set_value(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

}  // namespace

std::string toolPowerType(Ctx& c) {
  readTool(c.s);
  return oneDigitalReply(c, static_cast<uint32_t>(c.s.io.toolPowerType));
}

std::string toolPowerVoltage(Ctx& c) {
  // Power types 0, 1 and 2 map to 0, 12 and 24 volts; any other type answers 0.
  static const uint32_t kVolts[] = {0, 12, 24};
  readTool(c.s);
  const int type = c.s.io.toolPowerType;
  return oneDigitalReply(c, type >= 0 && type <= 2 ? kVolts[type] : 0);
}

std::string setToolPowerType(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return commonReply(c);
  // Power types above 2 are refused.
  if (entry->value() > 2) c.code = kRefused;
  if (c.ok()) {
    int powerType = 0;
    std::array<uint32_t, 4> pins{};
    // Starting from the pending target keeps pin directions from an earlier change that is not yet
    // visible; only the power type is replaced.
    toolTarget(c.s, &powerType, &pins);
    changeTool(c.s, static_cast<int>(entry->value()), pins);
  }
  return commonReply(c);
}

std::string setToolPowerAndPins(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  if (!c.parse(request)) return commonReply(c);
  // Exactly five entries are needed: the power type first, then four pins addressed by addr. A pin
  // with addr 4 or more is ignored, a repeated addr keeps the last value, and pins not named keep
  // their target direction.
  if (request.iodesc_size() != 5) {
    c.malformed = true;
    return commonReply(c);
  }
  if (request.iodesc(0).value() > 2) c.code = kRefused;
  if (!c.ok()) return commonReply(c);
  int powerType = 0;
  std::array<uint32_t, 4> pins{};
  toolTarget(c.s, &powerType, &pins);
  for (int i = 1; i < 5; ++i) {
    const comm::ProtoRobotDiagnosisIODesc& pin = request.iodesc(i);
    if (pin.addr() < 4) pins[pin.addr()] = pin.value() != 0 ? 1 : 0;
  }
  changeTool(c.s, static_cast<int>(request.iodesc(0).value()), pins);
  return commonReply(c);
}

std::string setToolPinDirection(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return commonReply(c);
  // Tool pins are addressed 0 to 3.
  if (entry->addr() >= 4) c.code = kRefused;
  if (c.ok()) {
    int powerType = 0;
    std::array<uint32_t, 4> pins{};
    toolTarget(c.s, &powerType, &pins);
    pins[entry->addr()] = entry->value() != 0 ? 1 : 0;
    changeTool(c.s, powerType, pins);
  }
  return commonReply(c);
}

std::string setToolPinLevel(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return commonReply(c);
  if (entry->addr() >= 4) c.code = kRefused;
  // Pin levels bypass changeTool, so the lag and sticky settings do not delay or drop them.
  if (c.ok()) c.s.io.toolPinLevel[entry->addr()] = entry->value() != 0 ? 1 : 0;
  return commonReply(c);
}

std::string toolDigitalAll(Ctx& c) {
  readTool(c.s);
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  // Capped at 4, the length of the pin arrays indexed below.
  const size_t listed = std::min<size_t>(c.s.io.toolPinsListed, 4);
  for (uint32_t pin = 0; pin < listed; ++pin) {
    comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
    io->set_addr(pin);
    // The descriptor's type carries the pin direction and its value the pin level.
    io->set_type(c.s.io.toolPinOutput[pin]);
    io->set_value(c.s.io.toolPinLevel[pin]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string toolAnalogAll(Ctx& c) {
  return analogAll(c, c.s.io.toolAI);
}

std::string toolAllIo(Ctx& c) {
  static const double kVolts[] = {0.0, 12.0, 24.0};
  readTool(c.s);
  comm::ProtoCommunicationToolAllIOStatusInfoResponse reply;
  comm::toolAllIOStatus* status = reply.mutable_tooliostatus();
  status->set_powertype(static_cast<uint32_t>(c.s.io.toolPowerType));
  status->set_systemvoltage(c.s.io.toolPowerType >= 0 && c.s.io.toolPowerType <= 2 ? kVolts[c.s.io.toolPowerType]
                                                                                   : 0.0);
  // Temperature and error status are fixed values.
  status->set_systemtemperature(30.0);
  status->set_errorstatus(0);
  for (size_t pin = 0; pin < 4; ++pin) {
    comm::ToolDigitalStatus* digital = status->add_digitaliostatus();
    digital->set_iotype(c.s.io.toolPinOutput[pin]);
    digital->set_iodata(c.s.io.toolPinLevel[pin]);
  }
  // Exactly two analog values are sent; missing ones are padded with 0.
  for (size_t i = 0; i < 2; ++i) status->add_aidata(i < c.s.io.toolAI.size() ? c.s.io.toolAI[i] : 0.0f);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

}  // namespace sim
}  // namespace ruko
