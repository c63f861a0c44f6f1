#ifndef RUKO_PERIPHERAL_FORCECONTROL_H
#define RUKO_PERIPHERAL_FORCECONTROL_H

// The controller's force-controlled plan: switching it on and off, its five attribute sets and the zeroing of
// the tool's force sensor. Every request goes through the connection services; the object holds nothing else,
// so every method may be called from any thread.

class RobotControlServices;

class ForceControl {
 public:
  // The first value of an attribute request: which set the six values that follow belong to.
  enum AttributeType : int {
    FORCE_DEVIATION = 1,
    FORCE_MAX_VALUE = 2,
    FORCE_STIFFNESS = 3,
    FORCE_DAMP = 4,
    FORCE_MASS = 5,
  };

  // `base` is not owned and must outlive this object.
  explicit ForceControl(RobotControlServices* base);
  ForceControl(const ForceControl&) = delete;
  ForceControl& operator=(const ForceControl&) = delete;

  // 130 with [1] or [0].
  int EnableForceControlPlan(bool enableFlag);
  // 131 with seven doubles: the type, then data[0..5] (three forces, then three torques). A null pointer or a
  // value that is not finite gives ErrCode_ParamError and sends nothing.
  int SetForceControlAttributes(int type, const double* data);
  int SetForceDeviation(const double* data) { return SetForceControlAttributes(FORCE_DEVIATION, data); }
  int SetForceMaxValue(const double* data) { return SetForceControlAttributes(FORCE_MAX_VALUE, data); }
  int SetForceControlStiffness(const double* data) { return SetForceControlAttributes(FORCE_STIFFNESS, data); }
  int SetForceControlDamp(const double* data) { return SetForceControlAttributes(FORCE_DAMP, data); }
  int SetForceControlMass(const double* data) { return SetForceControlAttributes(FORCE_MASS, data); }
  // 132, no body.
  int forceControlCalibrationZero();

 private:
  RobotControlServices* m_robotBaseService;
};

#endif  // RUKO_PERIPHERAL_FORCECONTROL_H
