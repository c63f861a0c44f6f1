#ifndef RUKO_PERIPHERAL_ROBOTCONVEYORTRACK_H
#define RUKO_PERIPHERAL_ROBOTCONVEYORTRACK_H

#include <cstdint>

#include "ruko_sdk/robot_geometry.h"
#include "ruko_sdk/robot_status_types.h"
#include "transport/communicationmatetype.h"

class RobotControlServices;

// Conveyor tracking: the conveyor, its encoder, the camera and the tool, the start window and tracking range,
// the robot's limits while tracking, and the controller's queue of objects to track. Every operation is one
// request through the shared RobotControlServices (not owned); all state lives in the controller, so any
// number of threads may use one object at once.
//
// Values the controller could only misread (a value, pose or tool that is not finite) are refused with
// ErrCode_ParamError and one LL_ERROR line before anything is sent; otherwise the result is the request's.
class RobotConveyorTrack {
 public:
  explicit RobotConveyorTrack(RobotControlServices* robotBaseService);
  RobotConveyorTrack(const RobotConveyorTrack&) = delete;
  RobotConveyorTrack& operator=(const RobotConveyorTrack&) = delete;

  int setConveyorEncoderReset();
  int setConveyorStartup();
  int setConveyorStop();
  int setConveyorDir(int dir);
  int setRobotCameraCalib(const ruko_robot_namespace::RobotCameraCalib& robotCameraCalib);
  int setConveyorVelc(double conveyorVelc);
  // Travels as an int: a count above INT32_MAX reaches the controller as a negative number.
  int setEncoderValPerMeter(const uint32_t& encoderValPerMeter);
  int setStartWindowUpstream(double startWindowUpstream);
  int setStartWindowDownstream(double startWindowDownstream);
  int setConveyorTrackDownstream(double trackDownstream);
  int enableConveyorTrack();
  // `value` takes the reply's first value whatever the controller's code (an empty list leaves it as it was);
  // the result is then the mapped code. A reply that does not decode gives ErrCode_ResolveResponseFailed.
  int getConveyorEncoderVal(int& value);
  // The timestamp travels as an int32 (its bits unchanged).
  int appendObject2ConveyorTrackQueue(const ruko_robot_namespace::Pos& objectPos,
                                      const ruko_robot_namespace::Ori& objectOri, uint32_t timestamp);
  int setRobotConveyorTrackMaxVelc(double maxVelc);
  int setRobotConveyorTrackMaxAcc(double maxAcc);
  int setRobotConveyorSystemDelay(double systemDelay);
  int setRobotTool(const ruko_robot_namespace::ToolInEndDesc& robotTool);

 private:
  // One value as a one-element double list; `name` names the operation in the refusal line.
  int setDoubleValue(RobotCommandType type, const char* buildFailLine, const char* name, double value);
  // A camera or tool pose as a tool kinematics message.
  int setToolPose(RobotCommandType type, const char* buildFailLine, const char* name,
                  const ruko_robot_namespace::ToolInEndDesc& pose);

  RobotControlServices* m_robotBaseService;
};

#endif  // RUKO_PERIPHERAL_ROBOTCONVEYORTRACK_H
