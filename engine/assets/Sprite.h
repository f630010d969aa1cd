#pragma once
// A named picture used by images and the immediate-mode GUI. Sprites are listed in
// content/sprites/sprites.json; a sprite may name a PNG file and a tint.
#include <string>

#include "engine/core/Color.h"

namespace engine {

class Sprite {
public:
    Sprite(std::string name, std::string file, Color color) : name_(std::move(name)), file_(std::move(file)), color_(color) {}
    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }  // relative to content/sprites, may be empty
    Color color() const { return color_; }

private:
    std::string name_;
    std::string file_;
    Color color_;
};

} // namespace engine
