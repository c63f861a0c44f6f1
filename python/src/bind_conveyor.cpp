// Conveyor tracking, recognition and seam tracking: settings the controller keeps, one request each (no GIL).

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;

}  // namespace

// Registers the conveyor, recognition and seam-tracking settings on the facade. Apart from the two
// explicit lambdas, each method wraps the matching ServiceInterface member with fwd or out.
void bindConveyor(FacadeClass& cls) {
  cls.def("robotServiceSetConveyorEncoderReset", fwd(&SI::robotServiceSetConveyorEncoderReset), kNoGil);
  cls.def("robotServiceSetConveyorStartup", fwd(&SI::robotServiceSetConveyorStartup), kNoGil);
  cls.def("robotServiceSetConveyorStop", fwd(&SI::robotServiceSetConveyorStop), kNoGil);
  cls.def("robotServiceSetConveyorDir", fwd(&SI::robotServiceSetConveyorDir), kNoGil, py::arg("dir"));
  cls.def("robotServiceSetRobotCameraCalib", fwd(&SI::robotServiceSetRobotCameraCalib), kNoGil,
          py::arg("robotCameraCalib"), "The camera's pose, a ToolInEndDesc.");
  cls.def("robotServiceSetConveyorVelc", fwd(&SI::robotServiceSetConveyorVelc), kNoGil, py::arg("conveyorVelc"));
  // Written as a lambda taking std::uint32_t, so pybind11 rejects negative counts and values above
  // 2**32 - 1 before any request is sent, matching the range the docstring states.
  cls.def(
      "robotServiceSetEncoderValPerMeter",
      [](PyFacade& self, std::uint32_t counts) { return self.si().robotServiceSetEncoderValPerMeter(counts); }, kNoGil,
      py::arg("encoderValPerMeter"), "Counts per metre, 0 .. 2**32 - 1.");
  // The upstream and downstream start windows are two separate settings, and each is sent as its
  // own request.
  cls.def("robotServiceSetStartWindowUpstream", fwd(&SI::robotServiceSetStartWindowUpstream), kNoGil,
          py::arg("startWindowUpstream"));
  cls.def("robotServiceSetStartWindowDownstream", fwd(&SI::robotServiceSetStartWindowDownstream), kNoGil,
          py::arg("startWindowDownstream"));
  cls.def("robotServiceSetConveyorTrackDownstream", fwd(&SI::robotServiceSetConveyorTrackDownstream), kNoGil,
          py::arg("trackDownstream"));
  cls.def("robotServiceEnableConveyorTrack", fwd(&SI::robotServiceEnableConveyorTrack), kNoGil);
  cls.def("robotServiceGetConveyorEncoderVal", out(&SI::robotServiceGetConveyorEncoderVal), kNoGil, "-> (code, value)");
  // Takes position, orientation and timestamp as three separate arguments, in that order, for one
  // object added to the tracking queue.
  cls.def("robotServiceAppendObject2ConveyorTrackQueue", fwd(&SI::robotServiceAppendObject2ConveyorTrackQueue), kNoGil,
          py::arg("objectPos"), py::arg("objectOri"), py::arg("timestamp"));
  cls.def("robotServiceSetRobotConveyorTrackMaxVelc", fwd(&SI::robotServiceSetRobotConveyorTrackMaxVelc), kNoGil,
          py::arg("maxVelc"));
  cls.def("robotServiceSetRobotConveyorTrackMaxAcc", fwd(&SI::robotServiceSetRobotConveyorTrackMaxAcc), kNoGil,
          py::arg("maxAcc"));
  cls.def("robotServiceSetRobotConveyorSystemDelay", fwd(&SI::robotServiceSetRobotConveyorSystemDelay), kNoGil,
          py::arg("systemDelay"));
  cls.def("robotServiceSetRobotTool", fwd(&SI::robotServiceSetRobotTool), kNoGil, py::arg("robotTool"));

  cls.def("robotServiceSetRobotRecognitionParam", fwd(&SI::robotServiceSetRobotRecognitionParam), kNoGil,
          py::arg("param"));
  cls.def(
      "robotServiceGetRobotRecognitionParam",
      [](PyFacade& self, int type) {
        // Value-initialized, so a defined parameter set is returned with the code even if the call
        // leaves it untouched. The type argument selects which set is read and is passed through
        // unchecked.
        rrn::RobotRecongnitionParam param{};
        const int code = self.si().robotServiceGetRobotRecognitionParam(type, param);
        return std::make_tuple(code, param);
      },
      kNoGil, py::arg("type"), "-> (code, RobotRecongnitionParam)");
  cls.def("robotServiceSetSeamTrackingParameters", fwd(&SI::robotServiceSetSeamTrackingParameters), kNoGil,
          py::arg("seamTrack"));
  cls.def("robotServiceGetSeamTrackingParameters", out(&SI::robotServiceGetSeamTrackingParameters), kNoGil,
          "-> (code, SeamTracking)");
}

}  // namespace rukopy
