#ifndef RUKO_SDK_ROBOT_IO_TYPES_H
#define RUKO_SDK_ROBOT_IO_TYPES_H

/**
 * @file
 * Input/output records and enumerations of the interface board and the tool.
 * Plain aggregates whose layout is part of the binary interface; the
 * enumerations carry wire values and so have a fixed `int` underlying type.
 */

#include <cstdint>

namespace ruko_robot_namespace {

/** The kind of an input or output: where it sits and what it carries. */
enum RobotIoType : int {
  RobotBoardControllerDI = 0,  ///< Interface board, controller digital inputs.
  RobotBoardControllerDO = 1,  ///< Interface board, controller digital outputs.
  RobotBoardControllerAI = 2,  ///< Interface board, controller analog inputs.
  RobotBoardControllerAO = 3,  ///< Interface board, controller analog outputs.
  RobotBoardUserDI = 4,        ///< Interface board, user digital inputs.
  RobotBoardUserDO = 5,        ///< Interface board, user digital outputs.
  RobotBoardUserAI = 6,        ///< Interface board, user analog inputs.
  RobotBoardUserAO = 7,        ///< Interface board, user analog outputs.
  /** Tool digital input. A tool pin's direction as a ToolIOType is its type minus RobotToolDI. */
  RobotToolDI = 8,
  RobotToolDO = 9,   ///< Tool digital output.
  RobotToolAI = 10,  ///< Tool analog input.
  RobotToolAO = 11   ///< Tool analog output; declared, never produced.
};

/** A digital level. */
enum IO_STATUS : int {
  IO_STATUS_INVALID = 0,  ///< Level 0 (low).
  IO_STATUS_VALID = 1     ///< Level 1 (high).
};

/** The supply voltage of the tool connector. */
enum ToolPowerType : int {
  OUT_0V = 0,   ///< 0 V (no supply).
  OUT_12V = 1,  ///< 12 V.
  OUT_24V = 2   ///< 24 V.
};

/** The direction of a tool digital pin. */
enum ToolIOType : int {
  IO_IN = 0,  ///< Input.
  IO_OUT = 1  ///< Output.
};

/** The address of a tool digital pin. */
enum ToolDigitalIOAddr : int {
  TOOL_DIGITAL_IO_0 = 0,  ///< Pin 0.
  TOOL_DIGITAL_IO_1 = 1,  ///< Pin 1.
  TOOL_DIGITAL_IO_2 = 2,  ///< Pin 2.
  TOOL_DIGITAL_IO_3 = 3   ///< Pin 3.
};

/**
 * One named input or output as the application sees it. `ioValue` is 0 or 1
 * for digital entries, the analog value otherwise, and -1 when unknown.
 */
struct RobotIoDesc {
  char ioId[32];       ///< Identifier, zero-terminated; the library puts the name here too.
  RobotIoType ioType;  ///< Kind.
  char ioName[32];     ///< Name from the catalogue, zero-terminated.
  int ioAddr;          ///< Address on the board or the tool.
  double ioValue;      ///< 0 or 1 for digital entries, the analog value otherwise, -1 when unknown.
};

/** One digital entry as exchanged with the controller. */
struct RobotDiagnosisIODesc {
  uint8_t addr;   ///< Address on the board, or the tool pin (0 to 3).
  uint8_t value;  ///< Level, 0 or 1; a few requests carry a small setting here instead (the tool power type).
  uint8_t type;   ///< For a tool pin its direction (0 input, any other value output); 0 in board requests.
};

/** One analog entry as exchanged with the controller. */
struct RobotAnalogIODesc {
  uint8_t addr;  ///< Address on the board or the tool.
  float value;   ///< Analog value.
  uint8_t type;  ///< 0 in the library's requests; carried as the controller sends it.
};

}  // namespace ruko_robot_namespace

#endif  // RUKO_SDK_ROBOT_IO_TYPES_H
