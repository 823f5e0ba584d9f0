#include "condition_diagram/tab1_form.h"

#include "init_resources.h"

namespace vm {

Tab1Form::Tab1Form()
{
    velmora_init_resources();
}

} // namespace vm
