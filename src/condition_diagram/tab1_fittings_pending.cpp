// Stand-ins for the nozzle and davit drawings until they are built: the diagram is drawn
// without them and the log says what was skipped.
#include "condition_diagram/tab1_fittings.h"

#include "core/logging.h"

namespace vm::tab1 {

namespace {
void skipped(const QString &mark)
{
    vm::log::Logger::get(QStringLiteral("module"))
        .info(QStringLiteral("工艺条件图：管口与吊柱绘制尚未接入，已跳过: ") + mark);
}
}  // namespace

DavitSize get_david_size(const Tab1Form &)
{
    return DavitSize{};
}

void draw_tube_fl(vm::cad::Block &, const TubeSize &, const vm::cad::Point &, const QString &,
                  const QString &tube_num, double, double)
{
    skipped(tube_num);
}

void draw_david(vm::cad::Block &, double, const DavitSize &, const Bhsj &)
{
    skipped(QStringLiteral("吊柱"));
}

}  // namespace vm::tab1
