// The facade's board I/O, tool I/O and tool power families, and the online-mode readers built on a board
// input: each forwards to the I/O service.
#include <string>
#include <vector>

#include "facade/serviceinterface_impl.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/diagnostic.h"

using namespace ruko_robot_namespace;

// ---- Board -------------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceGetBoardIOConfig(const std::vector<RobotIoType>& ioType,
                                                   std::vector<RobotIoDesc>& configVector) {
  // Board and tool I/O calls forward to the I/O service, which sends through the connection
  // service. Each returns that service's code unchanged.
  return m_impl->io().getBoardIOConfig(ioType, configVector);
}

int ServiceInterface::robotServiceGetBoardIOStatus(std::vector<RobotIoType> ioType,
                                                   std::vector<RobotIoDesc>& statusVector) {
  // This overload takes the type list by value, unlike the config reader's const reference, so the
  // caller's vector is copied at the call.
  return m_impl->io().getBoardIOStatus(ioType, statusVector);
}

int ServiceInterface::robotServiceGetBoardIOStatus(RobotIoType type, std::string name, double& value) {
  // The name-addressed and address-addressed forms of the same read are chosen by overload
  // resolution on the second argument's type.
  return m_impl->io().getBoardIOStatus(type, name, value);
}

int ServiceInterface::robotServiceGetBoardIOStatus(RobotIoType type, int addr, double& value) {
  return m_impl->io().getBoardIOStatus(type, addr, value);
}

// Traces the request at debug level before forwarding. The type is cast to int so that it matches
// %d in the variadic format.
int ServiceInterface::robotServiceSetBoardIOStatus(RobotIoType type, std::string name, double value) {
  // The trace line ends with its line end: without one it ran into the application's next output.
  ruko::diagnostic(ruko::DiagnosticStream::Out, LL_DEBUG,
                   "robotServiceSetBoardIOStatus type : %d name : %s value : %g\n", static_cast<int>(type),
                   name.c_str(), value);
  return m_impl->io().setBoardIOStatus(type, name, value);
}

int ServiceInterface::robotServiceSetBoardIOStatus(RobotIoType type, int addr, double value) {
  // The address form writes without a trace.
  return m_impl->io().setBoardIOStatus(type, addr, value);
}

// ---- Tool --------------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceSetToolPowerVoltageType(ToolPowerType type) {
  return m_impl->io().setToolPowerVoltageType(type);
}

int ServiceInterface::robotServiceGetToolPowerVoltageType(ToolPowerType& type) {
  return m_impl->io().getToolPowerVoltageType(type);
}

int ServiceInterface::robotServiceGetToolPowerVoltageStatus(double& value) {
  return m_impl->io().getToolPowerVoltageStatus(value);
}

int ServiceInterface::robotServiceSetToolDigitalIOType(ToolDigitalIOAddr addr, ToolIOType type) {
  return m_impl->io().setToolDigitalIOType(addr, type);
}

int ServiceInterface::robotServiceSetToolPowerTypeAndDigitalIOType(ToolPowerType type, ToolIOType io0, ToolIOType io1,
                                                                   ToolIOType io2, ToolIOType io3) {
  // Sets the tool power type and the four tool digital I/O types in one call, passing io0 to io3
  // in that order.
  return m_impl->io().setToolPowerTypeAndDigitalIOType(type, io0, io1, io2, io3);
}

int ServiceInterface::robotServiceGetAllToolDigitalIOStatus(std::vector<RobotIoDesc>& statusVector) {
  return m_impl->io().getAllToolDigitalIOStatus(statusVector);
}

int ServiceInterface::robotServiceGetAllToolAIStatus(std::vector<RobotIoDesc>& statusVector) {
  return m_impl->io().getAllToolAIStatus(statusVector);
}

int ServiceInterface::robotServiceGetToolIoStatus(std::string name, double& value) {
  // The read is by name only; the name string is passed on as given.
  return m_impl->io().getToolIoStatusByName(name, value);
}

int ServiceInterface::robotServiceSetToolDOStatus(ToolDigitalIOAddr addr, IO_STATUS value) {
  return m_impl->io().setToolDOStatus(addr, value);
}

int ServiceInterface::robotServiceSetToolDOStatus(std::string name, IO_STATUS value) {
  // The name form of the tool output setter; overload resolution picks it over the address form by
  // the first argument's type.
  return m_impl->io().setToolDOStatus(name, value);
}

// ---- Online mode -------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceIsOnlineMode(bool& value) {
  // level starts at 0.0, so it never reads as high when the read fails.
  double level = 0.0;
  // CI00 is read as a controller digital input, and a level above 0.5 counts as high. For example,
  // 1.0 gives true and 0.0 gives false. A failed read gives false whatever level holds, and its
  // code is returned.
  const int result = robotServiceGetBoardIOStatus(RobotBoardControllerDI, std::string("CI00"), level);
  value = result == ErrnoSucc && level > 0.5;
  return result;
}

// Reads CI01 with the opposite default from robotServiceIsOnlineMode: a failed read gives false
// there and true here.
int ServiceInterface::robotServiceIsOnlineMasterMode(bool& value) {
  double level = 0.0;
  const int result = robotServiceGetBoardIOStatus(RobotBoardControllerDI, std::string("CI01"), level);
  // An unreadable input counts as master: the caller sees the failure in the result.
  value = result != ErrnoSucc || level > 0.5;
  return result;
}
