// Geometry and motion records (metres, radians, quaternions w first). Nested records are returned by
// reference (`wp.orientation.w = 1.0` changes `wp`); array fields are returned as new lists, so change an
// array by assigning the whole list (`wp.jointpos = q`).

#include "bind_common.h"
#include "record_fields.h"

namespace rukopy {

// Each record sits in its own block so that its alias R, which the field list is written against,
// ends before the next record declares its own.
void bindGeometryRecords(py::module_& m) {
  {
    using R = rrn::Pos;
    Record<R>(m, "Pos", "A position (m).") F(x) F(y) F(z).done();
  }
  {
    using R = rrn::cartesianPos_U;
    // positionVector is an array field, so it comes back as a new list, but because it shares
    // storage with position, assigning a whole new list also changes the position.
    Record<R>(m, "cartesianPos_U", "A position as a record and as three numbers (the same storage).") F(position)
        A(positionVector)
            .done();
  }
  {
    using R = rrn::Ori;
    Record<R>(m, "Ori", "A unit quaternion, w first.") F(w) F(x) F(y) F(z).done();
  }
  {
    using R = rrn::Rpy;
    // The angles stored here are what poseOf and poseTarget put in the last three slots of a pose
    // list.
    Record<R>(m, "Rpy", "Roll, pitch, yaw (rad); R = Rz * Ry * Rx.") F(rx) F(ry) F(rz).done();
  }
  {
    using R = rrn::ToolInEndDesc;
    Record<R>(m, "ToolInEndDesc", "The tool centre point frame in the flange frame.") F(toolInEndPosition)
        F(toolInEndOrientation)
            .done();
  }
  {
    using R = rrn::wayPoint_S;
    // cartPos and orientation come back by reference and can be edited in place, whereas jointpos
    // is a copy and must be assigned as a whole list of six.
    Record<R>(m, "wayPoint_S", "Flange pose in the base frame and the six joint angles that give it.") F(cartPos)
        F(orientation) A(jointpos)
            .done();
  }
  {
    using R = rrn::PositionAndQuaternion;
    Record<R>(m, "PositionAndQuaternion") F(position) F(quaternion).done();
  }
  {
    using R = rrn::JointParam;
    Record<R>(m, "JointParam", "Six joint angles (rad), joint 1 first.") A(jointPos).done();
  }
  {
    using R = rrn::ToolInertia;
    Record<R>(m, "ToolInertia") F(xx) F(xy) F(xz) F(yy) F(yz) F(zz).done();
  }
  {
    using R = rrn::ToolDynamicsParam;
    // toolInertia is a nested ToolInertia and is therefore returned by reference.
    Record<R>(m, "ToolDynamicsParam", "Centre of mass (m) and payload (kg) of the tool.") F(positionX) F(positionY)
        F(positionZ) F(payload) F(toolInertia)
            .done();
  }
  {
    using R = rrn::MoveRelative;
    Record<R>(m, "MoveRelative") F(ena) A(relativePosition) F(relativeOri).done();
  }
  {
    using R = rrn::CoordCalibrateByJointAngleAndTool;
    // wayPointArray is an array field, so changing one waypoint means reading the list, editing it
    // and assigning the whole list back.
    Record<R>(m, "CoordCalibrateByJointAngleAndTool",
              "A user frame: three joint configurations and the tool that touched the three points.") F(coordType)
        F(methods) A(wayPointArray) F(toolDesc)
            .done();
  }
  {
    using R = rrn::JointVelcAccParam;
    Record<R>(m, "JointVelcAccParam", "One value per joint, joint 1 first.") A(jointPara).done();
  }
  {
    using R = rrn::MoveProfile_t;
    // Both joint limits are arrays. The nested toolInEndDesc, by contrast, can be edited in place.
    // The profile move overloads copy the record before they use it.
    Record<R>(m, "MoveProfile_t") A(jointMaxAcc) A(jointMaxVelc) F(endMaxLineAcc) F(endMaxLineVelc) F(relative)
        F(relativeOnCoord) F(blendRadius) F(toolInEndDesc)
            .done();
  }
  {
    using R = rrn::WeaveMove;
    Record<R>(m, "WeaveMove") F(weaveEnable) F(weaveType) F(weaveStep) F(weaveAmplitude) F(weaveHoldDistance)
        F(weaveAngle)
            .done();
  }
  {
    using R = rrn::RegulateSpeedModeParamConfig_t;
    Record<R>(m, "RegulateSpeedModeParamConfig_t") F(maxTcpVelocity) F(maxTcpAcceleration) A(maxJointVelocity)
        A(maxJointAcceleration)
            .done();
  }
  {
    using R = rrn::AdmittancePatam_t;
    Record<R>(m, "AdmittancePatam_t") A(inertia) A(damping) A(stiffness).done();
  }
  {
    using R = rrn::RangeOfMotion;
    Record<R>(m, "RangeOfMotion") F(minValue) F(maxValue).done();
  }
  {
    using R = rrn::JointRangeOfMotion;
    // rangeValues is an array of RangeOfMotion records, so edits take effect only when the whole
    // list is assigned back.
    Record<R>(m, "JointRangeOfMotion") F(enable) A(rangeValues).done();
  }
}

}  // namespace rukopy
