#pragma once
// Shortcut method of tab 5: Fenske minimum stages, the q-line intersection, minimum
// reflux, the Gilliland correlation, the stage count and the feed stage, with the
// step-by-step calculation text. Its Word report is defined with the tab's output in
// tab5_job.cpp.
#include "core/textnum.h"

#include <QString>

namespace vm::tab5 {

// The Gilliland correlation Y(X) as one sixth-degree polynomial; neither rounded nor limited.
// Each power is taken by exponentiation and the terms are added left to right, which fixes
// the last bits the solver's 3-decimal rounding sees.
double gilliland_polynomial(double x);

// A step of the calculation run that could not be completed. step() names the step as the
// calculation text heads it; what() is the arithmetic error (or why there is no result).
class ShortcutStepError : public vm::CalcError {
public:
    ShortcutStepError(const QString &step, const vm::CalcError &cause);
    ShortcutStepError(const QString &step, Kind kind, const std::string &reason);
    const QString &step() const { return m_step; }

private:
    QString m_step;
};

// What writing the Word report came to (tab5_job.h).
struct ReportResult;

// The solver record: inputs of one calculation, every result and the calculation text.
// Integer results (NT_round, NF_round) are held as whole-valued doubles so that any
// magnitude the arithmetic can reach keeps its exact digits.
class JllSololution {
public:
    JllSololution();

    void sec_init(double xf, double xd, double xw, double q, double rvsrmin, double alpha,
                  double jll_Y, bool man_jlly);
    void cal_Nmin();
    void cal_xq_yq();
    void cal_Rmin();
    void cal_NT();
    void cal_NF();
    // The five steps in order; a failing step throws ShortcutStepError and the later ones keep
    // their previous values.
    void cal_jll();
    void create_cal_text();
    // Writes cal_text as the Word report at file_path and opens it; never throws (tab5_job.cpp).
    ReportResult write_to_docx(const QString &file_path) const;
    double cal_y_from_phase_equilibrium_curve(double current_x) const;

    QString cal_text;

    double xf = 0, xd = 0, xw = 0, q = 0, rvsrmin = 0, alpha = 0;
    double jll_Y = -1;
    double Nmin = 0, xq = 0, yq = 0, rmin = 0, R = 0, jll_X = 0;
    double NT_source = 0, NT_round = 0;
    double Nmin_1 = 0, Nmin_2 = 0, NF_source = 0, NF_round = 0;
};

// Texts of the calculation: a float in its shortest round-trip form ("2.0", "1e-05"),
// a whole-valued result as its digits ("11").
QString num_text(double v);
QString int_digits(double whole);

}  // namespace vm::tab5
