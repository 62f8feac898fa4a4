// The attribute record of a character: grade, load capacity and speed. Writing
// the grade recomputes the two derived values from the tuning constants.
#pragma once

class CurAttribute {
 public:
  // The highest grade a worker can be raised to (and a save may hold).
  static constexpr int kMaxGrade = 999;

  CurAttribute() = default;  // everything 0
  explicit CurAttribute(int grade) { SetCurGrade(grade); }

  int id = 0;        // never used
  int curPower = 0;  // never used
  int loadCapacity = 0;
  float curMoveSpeed = 0.0f;

  // The grade property: reading returns the stored grade; writing stores it and
  // derives speed and capacity (capacity saturates instead of overflowing).
  int CurGrade() const { return curGrade; }
  void SetCurGrade(int grade);

 private:
  int curGrade = 0;
};
