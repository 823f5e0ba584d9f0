#include "tray_layout/tb_form.h"

#include "init_resources.h"

namespace vm::tray {

TbForm::TbForm()
{
    velmora_init_resources();
}

}  // namespace vm::tray
