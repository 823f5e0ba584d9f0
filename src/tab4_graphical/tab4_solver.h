#pragma once
// Tab 4, "图解求理论板": stepping theoretical stages between the two operating lines and an
// equilibrium curve known only as a table of points.
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tab4_graphical/tab4_params.h"

namespace vm::tab4 {

// Why a stepping stopped; what() is the text shown after "图解失败：".
class FigStepError : public std::runtime_error {
public:
    enum class Kind { NoValue, Bound };
    FigStepError(Kind kind, const std::string &message) : std::runtime_error(message), m_kind(kind)
    {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class FigCalSolution {
public:
    // A run needing more steps than this fails: a line that touches the curve between two
    // table points would otherwise step forever towards the meeting point.
    static constexpr int kMaxSteps = 1000;

    // Throws vm::CalcError (division by zero) when the two slopes are equal.
    explicit FigCalSolution(FigParams fig_par);

    // Steps from xd down; fills theoretical_steps and both counts and returns their sum.
    // Throws FigStepError when a step finds no table segment or the bound is reached.
    int fig_cal();

    // Writes distribution as the Word report and opens it; the outcome text, never throws
    // (defined with the job's output, tab4_job.cpp).
    QString fig_write_to_docx(const QString &file_path) const;

    double fig_cal_y_from_distill_eq(double current_x) const;
    double fig_cal_y_from_strip_eq(double current_x) const;
    // Linear interpolation on the first segment that contains the value (both ends count).
    // None when no segment does, or when that segment is flat in the searched coordinate.
    static std::optional<double> fig_cal_x_from_phase_equilibrium_curve(const EquilData &equil_data,
                                                                        double current_y);
    static std::optional<double> fig_cal_y_from_phase_equilibrium_curve(const EquilData &equil_data,
                                                                        double current_x);
    std::pair<double, double> fig_cal_intersection() const;

    // The intersection's x as the solver computes it (18 places); throws on equal slopes.
    static double intersection_x(double distill_k, double distill_b, double strip_k,
                                 double strip_b);
    // Label of stage number i in subscript digits: 10 -> "₁₀". Any non-negative number.
    static QString subscript(int i);
    // The per-stage lines of the result report, one per entry of theoretical_steps.
    QString distribution_text() const;

    double xd;
    double xw;
    EquilData equil_data;
    double distill_k;
    double distill_b;
    double strip_k;
    double strip_b;
    double xe = 0;
    double ye = 0;
    int distill_stages = 0;
    int strip_stages = 0;
    std::vector<EquilPoint> theoretical_steps;
    QString distribution;  // filled by the window once the diagram job has succeeded
};

}  // namespace vm::tab4
