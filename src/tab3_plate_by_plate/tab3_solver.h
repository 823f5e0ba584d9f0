#pragma once
// Tab 3 solver: plate-by-plate stepping between two operating lines and an equilibrium
// curve of constant relative volatility. Its two outputs, the staircase picture and the Word
// report, are defined with the tab's other output in tab3_job.cpp.
#include <QString>
#include <utility>
#include <vector>

namespace vm::tab3 {

class CalSolution {
public:
    // Throws vm::CalcError (division by zero) when the two slopes are equal.
    CalSolution(double xf, double xd, double xw, double alpha, double distill_k, double distill_b,
                double strip_k, double strip_b);

    // Steps the plates from the top; returns the theoretical plates without the reboiler.
    // Throws vm::CalcError: ZeroDivision from the equilibrium step, Index at a 101st plate.
    int cal();
    // Saves the staircase diagram as PNG and shows it; returns "打开成功" or the open error
    // text. Throws std::runtime_error when the picture cannot be drawn or written.
    QString plot_curve(const QString &file_path) const;
    // 将字符串内容覆盖写入docx文件，不存在则新建. Never throws.
    QString write_to_docx(const QString &file_path) const;

    double cal_y_from_distill_eq(double current_x) const;
    double cal_y_from_strip_eq(double current_x) const;
    double cal_x_from_phase_equilibrium_curve(double current_y) const;
    double cal_y_from_phase_equilibrium_curve(double current_x) const;
    std::pair<double, double> cal_intersection() const;
    // After cal: the rectifying line misses (xd, xd) to 4 decimals, so plate 1's vapour is
    // the line's value at xd rather than xd itself.
    bool line_misses_top() const;

    double xf, xd, xw, alpha, distill_k, distill_b, strip_k, strip_b;
    double xe = 0.0, ye = 0.0;
    int distill_stages = 0;
    int strip_stages = 0;
    std::vector<std::pair<double, double>> theoretical_steps;  // (x, y) per plate
    QString cal_text;
};

// Subscript digits of a plate number, "₀" to "₁₀₀"; throws vm::CalcError (Index) beyond 100.
QString plate_subscript(int n);

}  // namespace vm::tab3
