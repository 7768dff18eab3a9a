// Making and freeing a model's render context.
#include "render_context.h"

#include <new>

#include "model.h"

namespace zeq {

RenderContext* ContextOf(GlobeModel* model)
{
    if (!model->renderContext)
        model->renderContext = new (std::nothrow) RenderContext();
    return model->renderContext;
}

void FreeRenderContext(GlobeModel* model)
{
    delete model->renderContext;
    model->renderContext = nullptr;
}

} // namespace zeq
