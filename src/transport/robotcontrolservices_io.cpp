// Interface-board and tool I/O services. Every one is a list query, a single-entry query or a setter of one
// of two kinds of entry, digital (RobotDiagnosisIODesc) or analog (RobotAnalogIODesc); the services differ
// only in command type, body and log lines.
#include <cfloat>
#include <cmath>

#include "codec/protoencodedecode.h"
#include "transport/robotcontrolservices.h"
#include "util/log.h"

using namespace ruko_robot_namespace;
using PED = ProtoEncodeDecode;
using CMT = CommunicationMateType;

namespace {

// The wire carries addresses and digital values in 8 bits: anything wider would arrive as another entry.
bool inRange(int value, int low, int high, const char* what) {
  // Both bounds are inclusive. For an address, 0 and 255 pass, while 256 is refused and logged as
  // "address 256 is outside 0..255".
  if (value >= low && value <= high) {
    return true;
  }
  ruko::logPrint(LL_ERROR, "sdk log: I/O request refused: %s %d is outside %d..%d.", what, value, low, high);
  return false;
}

// Each field is narrowed to 8 bits, so an unchecked 256 would become 0. The callers here
// range-check address and value before packing.
RobotDiagnosisIODesc digital(int addr, int value, int type) {
  return RobotDiagnosisIODesc{static_cast<uint8_t>(addr), static_cast<uint8_t>(value), static_cast<uint8_t>(type)};
}

// A board input or output read into an IO_STATUS: stored whatever the result, except when the reply held no
// entry, which leaves the output as it was.
int digitalStatusInto(RobotControlServices& services, RobotCommandType type, int addr, IO_STATUS& status) {
  // value starts at 0, and the single-entry query writes it only on success. A refused address
  // (ErrCode_ParamError) or another failed call therefore stores IO_STATUS 0 into status; only
  // ErrCode_ResolveResponseFailed keeps the old status.
  int value = 0;
  const int result = services.getRobotDigitalIOStatusService(type, addr, value);
  if (result != ErrCode_ResolveResponseFailed) {
    status = static_cast<IO_STATUS>(value);
  }
  return result;
}

}  // namespace

// ---- The two kinds of entry --------------------------------------------------------------------------------

int RobotControlServices::getDigitalIOListService(RobotCommandType type, const char* decodeFailLine,
                                                  std::vector<RobotDiagnosisIODesc>& statusVector) {
  // The vector is emptied before the request, so a call that fails before decoding returns it
  // empty rather than still holding the previous call's entries.
  statusVector.clear();
  // List queries send no request body. The decoder fills statusVector from the reply and reports
  // the server code through code.
  return callGet(type, ErrCode_CreateRequestFailed, decodeFailLine, [&statusVector](const char* d, int s, int& code) {
    return PED::resolveResponse_robotDiagnosisIOData(d, s, statusVector, code);
  });
}

int RobotControlServices::getAnalogIOListService(RobotCommandType type, const char* decodeFailLine,
                                                 std::vector<RobotAnalogIODesc>& statusVector) {
  statusVector.clear();
  return callGet(type, ErrCode_CreateRequestFailed, decodeFailLine, [&statusVector](const char* d, int s, int& code) {
    return PED::resolveResponse_robotAnalogIOData(d, s, statusVector, code);
  });
}

// The body is built from entries by the codec through the builder handed to callSet, with
// buildFailLine passed alongside it.
int RobotControlServices::setDigitalIOService(RobotCommandType type, const char* buildFailLine,
                                              const std::vector<RobotDiagnosisIODesc>& entries) {
  return callSet(type, buildFailLine,
                 [&entries](char** d, int* s) { return PED::getRequest_robotDiagnosisIOData(d, s, entries); });
}

int RobotControlServices::setAnalogIOService(RobotCommandType type, const char* buildFailLine,
                                             const std::vector<RobotAnalogIODesc>& entries) {
  return callSet(type, buildFailLine,
                 [&entries](char** d, int* s) { return PED::getRequest_robotAnalogIOData(d, s, entries); });
}

// A single-entry read sends one entry holding the wanted address with zero value and type. It
// takes the value of the reply's first entry and ignores any further entries.
int RobotControlServices::getRobotDigitalIOStatusService(RobotCommandType type, int addr, int& status) {
  if (!inRange(addr, 0, UINT8_MAX, "address")) {
    return ErrCode_ParamError;
  }
  std::vector<RobotDiagnosisIODesc> reply;
  const std::vector<RobotDiagnosisIODesc> request{digital(addr, 0, 0)};
  const int result = callGet(
      type, "sdk log: Make DiagnosisIO protobuf content failed.",
      [&request](char** d, int* s) { return PED::getRequest_robotDiagnosisIOData(d, s, request); },
      ErrCode_CreateRequestFailed, "sdk log: Resolve DiagnosisIO response failed.",
      [&reply](const char* d, int s, int& code) {
        return PED::resolveResponse_robotDiagnosisIOData(d, s, reply, code);
      });
  if (result != ErrnoSucc) {
    return result;
  }
  // A successful exchange whose reply holds no entry becomes ErrCode_ResolveResponseFailed, the
  // one code digitalStatusInto treats as "no value".
  if (reply.empty()) {
    ruko::logPrint(LL_ERROR, "sdk log: DiagnosisIO response holds no entry.");
    return ErrCode_ResolveResponseFailed;
  }
  status = reply.front().value;
  return ErrnoSucc;
}

// Unlike the digital read, this stores a decoded first entry even when callGet reports failure. An
// empty reply gives ErrCode_ResolveResponseFailed only if the exchange succeeded; otherwise the
// failure code is returned and status is left untouched.
int RobotControlServices::getRobotAnalogIOStatusService(RobotCommandType type, int addr, double& status) {
  if (!inRange(addr, 0, UINT8_MAX, "address")) {
    return ErrCode_ParamError;
  }
  std::vector<RobotAnalogIODesc> reply;
  // The analog value travels as a float and is widened to double when stored.
  const std::vector<RobotAnalogIODesc> request{RobotAnalogIODesc{static_cast<uint8_t>(addr), 0.0f, 0}};
  const int result = callGet(
      type, "sdk log: Make AnalogIO protobuf content failed.",
      [&request](char** d, int* s) { return PED::getRequest_robotAnalogIOData(d, s, request); },
      ErrCode_CreateRequestFailed, "sdk log: Resolve AnalogIO response failed.",
      [&reply](const char* d, int s, int& code) { return PED::resolveResponse_robotAnalogIOData(d, s, reply, code); });
  if (!reply.empty()) {
    status = static_cast<double>(reply.front().value);
  } else if (result == ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: AnalogIO response holds no entry.");
    return ErrCode_ResolveResponseFailed;
  }
  return result;
}

// ---- Interface board ---------------------------------------------------------------------------------------

int RobotControlServices::getInterfaceBoardAllDIStatusService(std::vector<RobotDiagnosisIODesc>& statusVector) {
  return getDigitalIOListService(CMT::CommunicationType_GetInterfaceBoardAllDIData,
                                 "sdk log: Resolve BoardAllDIStatus response failed.", statusVector);
}

int RobotControlServices::getInterfaceBoardAllDOStatusService(std::vector<RobotDiagnosisIODesc>& statusVector) {
  return getDigitalIOListService(CMT::CommunicationType_GetInterfaceBoardAllDOData,
                                 "sdk log: Resolve BoardAllDOStatus response failed.", statusVector);
}

int RobotControlServices::getInterfaceBoardAllAIStatusService(std::vector<RobotAnalogIODesc>& statusVector) {
  return getAnalogIOListService(CMT::CommunicationType_GetInterfaceBoardAllAIData,
                                "sdk log: Resolve BoardAllAIStatus response failed.", statusVector);
}

int RobotControlServices::getInterfaceBoardAllAOStatusService(std::vector<RobotAnalogIODesc>& statusVector) {
  return getAnalogIOListService(CMT::CommunicationType_GetInterfaceBoardAllAOData,
                                "sdk log: Send get BoardAllAOStatus and wait response failed.", statusVector);
}

int RobotControlServices::getInterfaceBoardDIStatusService(int addr, IO_STATUS& status) {
  return digitalStatusInto(*this, CMT::CommunicationType_GetInterfaceBoardOneDIStatus, addr, status);
}

int RobotControlServices::getInterfaceBoardDOStatusService(int addr, IO_STATUS& status) {
  return digitalStatusInto(*this, CMT::CommunicationType_GetInterfaceBoardOneDOStatus, addr, status);
}

int RobotControlServices::getInterfaceBoardAIStatusService(int addr, double& status) {
  return getRobotAnalogIOStatusService(CMT::CommunicationType_GetInterfaceBoardOneAIStatus, addr, status);
}

int RobotControlServices::getInterfaceBoardAOStatusService(int addr, double& status) {
  return getRobotAnalogIOStatusService(CMT::CommunicationType_GetInterfaceBoardOneAOStatus, addr, status);
}

int RobotControlServices::setInterfaceBoardDOStatusService(int addr, IO_STATUS status) {
  // The level must be 0 or 1. IO_STATUS is range-checked as an int, so any other value is refused
  // before anything is sent.
  if (!inRange(addr, 0, UINT8_MAX, "address") || !inRange(status, 0, 1, "level")) {
    return ErrCode_ParamError;
  }
  return setDigitalIOService(CMT::CommunicationType_SetInterfaceBoardOneDOStatus,
                             "sdk log: Make RobotCmd_setInterfaceBoardOneDOStatus protobuf content failed.",
                             {digital(addr, status, 0)});
}

int RobotControlServices::setInterfaceBoardAOStatusService(int addr, double value) {
  if (!inRange(addr, 0, UINT8_MAX, "address")) {
    return ErrCode_ParamError;
  }
  // NaN, an infinity or a value single precision cannot hold would reach the output as garbage.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
    ruko::logPrint(LL_ERROR, "sdk log: I/O request refused: analog value %f is not a finite single-precision number.",
                   value);
    return ErrCode_ParamError;
  }
  // The double is narrowed to float only after the checks above. For example, 1e39 is refused
  // rather than becoming infinity, while 0.1 is sent as the nearest float.
  return setAnalogIOService(CMT::CommunicationType_SetInterfaceBoardOneAOStatus,
                            "sdk log: Make setInterfaceBoardAOStatus protobuf content failed.",
                            {RobotAnalogIODesc{static_cast<uint8_t>(addr), static_cast<float>(value), 0}});
}

// ---- Tool --------------------------------------------------------------------------------------------------

int RobotControlServices::setToolPowerVoltageTypeService(ToolPowerType type) {
  // Only power types from OUT_0V through OUT_24V, inclusive, are accepted.
  if (!inRange(type, OUT_0V, OUT_24V, "tool power type")) {
    return ErrCode_ParamError;
  }
  // The power type travels as the value of a digital entry at address 0.
  return setDigitalIOService(CMT::CommunicationType_SetToolPowerVoltageType,
                             "sdk log: Make RobotCmd_SetToolPowerVoltageType protobuf content failed.",
                             {digital(0, type, 0)});
}

int RobotControlServices::getToolPowerVoltageTypeService(ToolPowerType& type) {
  int value = 0;
  // The type is read back from the value of address 0's entry and is written only on success.
  const int result = getRobotDigitalIOStatusService(CMT::CommunicationType_GetToolPowerVoltageType, 0, value);
  if (result == ErrnoSucc) {
    type = static_cast<ToolPowerType>(value);
  }
  return result;
}

int RobotControlServices::getToolPowerVoltageStatusService(double& value) {
  int status = 0;
  // The voltage arrives as a digital entry's integer value, so the double never has a fractional
  // part. value is written only on success.
  const int result = getRobotDigitalIOStatusService(CMT::CommunicationType_GetToolPowerVoltage, 0, status);
  if (result == ErrnoSucc) {
    value = static_cast<double>(status);
  }
  return result;
}

int RobotControlServices::setToolPowerTypeAndDigitalIOTypeService(ToolPowerType type, ToolIOType io0, ToolIOType io1,
                                                                  ToolIOType io2, ToolIOType io3) {
  const ToolIOType pins[] = {io0, io1, io2, io3};
  if (!inRange(type, OUT_0V, OUT_24V, "tool power type")) {
    return ErrCode_ParamError;
  }
  // The first entry carries the power type as both value and type at address 0. The four pin
  // entries follow at addresses 0 to 3, so the list sent always has five entries and address 0
  // appears twice.
  std::vector<RobotDiagnosisIODesc> entries{digital(0, type, type)};
  for (int pin = 0; pin < 4; ++pin) {
    // A pin out of range returns before anything is sent, even if the earlier pins passed.
    if (!inRange(pins[pin], IO_IN, IO_OUT, "tool pin direction")) {
      return ErrCode_ParamError;
    }
    entries.push_back(digital(pin, pins[pin], pins[pin]));
  }
  return setDigitalIOService(CMT::CommunicationType_SetToolPowerTypeAndDigitalIOType,
                             "sdk log: Make RobotCmd_SetToolPowerTypeAndDigitalIOType protobuf content failed.",
                             entries);
}

int RobotControlServices::setToolDigitalIOTypeService(ToolDigitalIOAddr addr, ToolIOType type) {
  // Tool pins are limited to TOOL_DIGITAL_IO_0 through TOOL_DIGITAL_IO_3 and directions to IO_IN
  // through IO_OUT, both inclusive.
  if (!inRange(addr, TOOL_DIGITAL_IO_0, TOOL_DIGITAL_IO_3, "tool pin") ||
      !inRange(type, IO_IN, IO_OUT, "tool pin direction")) {
    return ErrCode_ParamError;
  }
  return setDigitalIOService(CMT::CommunicationType_SetToolDigitalIOType,
                             "sdk log: Make RobotCmd_SetToolDigitalIOType protobuf content failed.",
                             {digital(addr, type, 0)});
}

int RobotControlServices::getToolAllDigitalIOStatusService(std::vector<RobotDiagnosisIODesc>& statusVector) {
  return getDigitalIOListService(CMT::CommunicationType_GetToolAllDigitalIOStatus,
                                 "sdk log: Resolve ToolAllDigitalIOStatus response failed.", statusVector);
}

int RobotControlServices::getToolAllAIStatusService(std::vector<RobotAnalogIODesc>& statusVector) {
  return getAnalogIOListService(CMT::CommunicationType_GetToolAllAIStatus,
                                "sdk log: Resolve ToolAllAIStatus response failed.", statusVector);
}

int RobotControlServices::setToolDigitalIOStatusService(ToolDigitalIOAddr addr, IO_STATUS value) {
  if (!inRange(addr, TOOL_DIGITAL_IO_0, TOOL_DIGITAL_IO_3, "tool pin") || !inRange(value, 0, 1, "level")) {
    return ErrCode_ParamError;
  }
  return setDigitalIOService(CMT::CommunicationType_SetToolDigitalIOStatus,
                             "sdk log: Make RobotCmd_setToolDigitalIOStatus protobuf content failed.",
                             {digital(addr, value, 0)});
}

// Unlike the other tool reads, this one decodes straight into a whole RobotToolAllIOStatus rather
// than into a list of entries.
int RobotControlServices::getToolAllIOStatusService(RobotToolAllIOStatus& status) {
  return callGet(CMT::CommunicationType_GetToolAllIoStatus, ErrCode_CreateRequestFailed,
                 "sdk log: Resolve toolAllIOStatus response failed.", [&status](const char* d, int s, int& code) {
                   return PED::resolveResponse_robotToolIoStatus(d, s, status, code);
                 });
}
