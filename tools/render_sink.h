#pragma once

// Where the render loop puts each block's frames, interleaved channel by channel.

#include <cstdint>

namespace tw3::render {

class RenderSink {
public:
    virtual ~RenderSink() = default;
    virtual void write(const float* interleaved, int64_t frames) = 0;
    virtual void write(const double* interleaved, int64_t frames) = 0;
};

}  // namespace tw3::render
