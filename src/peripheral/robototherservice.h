#ifndef RUKO_PERIPHERAL_ROBOTOTHERSERVICE_H
#define RUKO_PERIPHERAL_ROBOTOTHERSERVICE_H

#include "ruko_sdk/robot_status_types.h"

class RobotControlServices;

// Two parameter channels the library carries without interpreting them: recognition parameter blocks (up to
// 255 bytes addressed by a type byte) and the seam-tracking parameters. Every operation is one request through
// the shared RobotControlServices (not owned); the object holds no other state, so any number of threads may
// use it at once.
class robotOtherService {
 public:
  explicit robotOtherService(RobotControlServices* robotBaseService);
  robotOtherService(const robotOtherService&) = delete;
  robotOtherService& operator=(const robotOtherService&) = delete;

  // Sends type, length and the first min(length, 255) bytes, each as an int.
  int setRobotRecognitionParam(const ruko_robot_namespace::RobotRecongnitionParam& param);
  // Zeroes `param`, then fills it from the reply [type, length, bytes...] (each narrowed to 8 bits; at most
  // `length`, 255 and the bytes present are copied); a reply of two values or fewer leaves it zero. The result
  // is the mapped code of the controller whatever was filled. A type outside 0..255 (the block is addressed by
  // a byte) is refused with ErrCode_ParamError, nothing sent, `param` untouched.
  int getRobotRecognitionParam(int type, ruko_robot_namespace::RobotRecongnitionParam& param);
  // A record with a value that is not finite is refused with ErrCode_ParamError, nothing sent.
  int setSeamTrackingParameters(const ruko_robot_namespace::SeamTracking& seamTrack);
  // Decodes straight into `seamTrack`; a reply that does not decode gives ErrCode_ResolveResponseFailed.
  int getSeamTrackingParameters(ruko_robot_namespace::SeamTracking& seamTrack);

 private:
  RobotControlServices* m_robotBaseService;
};

#endif  // RUKO_PERIPHERAL_ROBOTOTHERSERVICE_H
