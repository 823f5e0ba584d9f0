/*
 * Constructing the form registers its picture resources, without a separate call.
 */
#include "condition_diagram/tab1_form.h"

#include "shell/core/resources_manager.h"

namespace vm {

Tab1Form::Tab1Form()
{
    PicManager::init_resources();
}

} // namespace vm
