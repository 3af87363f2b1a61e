// tockwhirl3-render: a small VST 2.4 host that renders a click track into a sound file.

#include "tools/render_command.h"
#include "tools/render_options.h"

int main(int argc, char** argv) {
    tw3::render::RenderOptions options;
    if (const auto exitCode = tw3::render::parseRenderOptions(argc, argv, options)) {
        return *exitCode;
    }
    return tw3::render::runRender(options);
}
