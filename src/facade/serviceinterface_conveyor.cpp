// The facade's conveyor-tracking, recognition and seam-tracking families: each forwards to its service.
#include "facade/serviceinterface_impl.h"
#include "ruko_sdk/serviceinterface.h"

using namespace ruko_robot_namespace;

// ---- Conveyor tracking -----------------------------------------------------------------------------------

int ServiceInterface::robotServiceSetConveyorEncoderReset() {
  // Every conveyor-tracking method forwards to the conveyor service and returns its code
  // unchanged. That service sends through the connection service owned by the same Impl, which is
  // destroyed after it.
  return m_impl->conveyor().setConveyorEncoderReset();
}

int ServiceInterface::robotServiceSetConveyorStartup() {
  return m_impl->conveyor().setConveyorStartup();
}

int ServiceInterface::robotServiceSetConveyorStop() {
  return m_impl->conveyor().setConveyorStop();
}

int ServiceInterface::robotServiceSetConveyorDir(int dir) {
  // dir passes through as an int, and this layer checks no range.
  return m_impl->conveyor().setConveyorDir(dir);
}

int ServiceInterface::robotServiceSetRobotCameraCalib(const RobotCameraCalib& robotCameraCalib) {
  return m_impl->conveyor().setRobotCameraCalib(robotCameraCalib);
}

int ServiceInterface::robotServiceSetConveyorVelc(double conveyorVelc) {
  // Velocity, window and limit settings in this family are doubles passed as given; no range is
  // checked at this layer.
  return m_impl->conveyor().setConveyorVelc(conveyorVelc);
}

int ServiceInterface::robotServiceSetEncoderValPerMeter(const uint32_t& encoderValPerMeter) {
  // Forwarded without validation.
  return m_impl->conveyor().setEncoderValPerMeter(encoderValPerMeter);
}

int ServiceInterface::robotServiceSetStartWindowUpstream(double startWindowUpstream) {
  return m_impl->conveyor().setStartWindowUpstream(startWindowUpstream);
}

int ServiceInterface::robotServiceSetStartWindowDownstream(double startWindowDownstream) {
  return m_impl->conveyor().setStartWindowDownstream(startWindowDownstream);
}

int ServiceInterface::robotServiceSetConveyorTrackDownstream(double trackDownstream) {
  return m_impl->conveyor().setConveyorTrackDownstream(trackDownstream);
}

int ServiceInterface::robotServiceEnableConveyorTrack() {
  return m_impl->conveyor().enableConveyorTrack();
}

int ServiceInterface::robotServiceGetConveyorEncoderVal(int& value) {
  return m_impl->conveyor().getConveyorEncoderVal(value);
}

int ServiceInterface::robotServiceAppendObject2ConveyorTrackQueue(const Pos& objectPos, const Ori& objectOri,
                                                                  uint32_t timestamp) {
  // Position, orientation and timestamp go to the tracking queue together. The facade adds
  // nothing, so the timestamp's unit is whatever the conveyor service expects.
  return m_impl->conveyor().appendObject2ConveyorTrackQueue(objectPos, objectOri, timestamp);
}

int ServiceInterface::robotServiceSetRobotConveyorTrackMaxVelc(double maxVelc) {
  return m_impl->conveyor().setRobotConveyorTrackMaxVelc(maxVelc);
}

int ServiceInterface::robotServiceSetRobotConveyorTrackMaxAcc(double maxAcc) {
  return m_impl->conveyor().setRobotConveyorTrackMaxAcc(maxAcc);
}

int ServiceInterface::robotServiceSetRobotConveyorSystemDelay(double systemDelay) {
  return m_impl->conveyor().setRobotConveyorSystemDelay(systemDelay);
}

int ServiceInterface::robotServiceSetRobotTool(const ToolInEndDesc& robotTool) {
  // The tool here goes to the conveyor service, not to the controller service that the tool
  // dynamics setter uses.
  return m_impl->conveyor().setRobotTool(robotTool);
}

// ---- Recognition and seam tracking -----------------------------------------------------------------------

int ServiceInterface::robotServiceSetRobotRecognitionParam(const RobotRecongnitionParam& param) {
  // Recognition and seam tracking go to the other service rather than the conveyor one, and its
  // code is returned unchanged.
  return m_impl->other().setRobotRecognitionParam(param);
}

int ServiceInterface::robotServiceGetRobotRecognitionParam(int type, RobotRecongnitionParam& param) {
  // type selects which parameter set is read and passes through untouched.
  return m_impl->other().getRobotRecognitionParam(type, param);
}

int ServiceInterface::robotServiceSetSeamTrackingParameters(const SeamTracking& seamTrack) {
  // The seam-tracking setter and getter forward one record each way with no conversion.
  return m_impl->other().setSeamTrackingParameters(seamTrack);
}

int ServiceInterface::robotServiceGetSeamTrackingParameters(SeamTracking& seamTrack) {
  return m_impl->other().getSeamTrackingParameters(seamTrack);
}
