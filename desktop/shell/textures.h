// RGBA images as GL textures, made and freed on the UI thread.
#pragma once

#include <cstdint>
#include <memory>

namespace shell {

// A texture on the GPU. Dropping the last handle queues the texture for
// freeing after the frame in progress has been drawn: that frame's draw
// lists may still name it.
class Texture {
 public:
  Texture(unsigned id, int width, int height) : id_(id), width_(width), height_(height) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  void* imgui_id() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id_)); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  unsigned id_;
  int width_;
  int height_;
};

// Uploads straight-alpha RGBA pixels (width x height x 4 bytes) with linear
// filtering, clamped edges and no mipmaps. Null without a GL context.
std::shared_ptr<Texture> upload_texture(const std::uint8_t* rgba, int width, int height);

// Frees the textures released so far; the loop calls it after each frame.
void free_released_textures();

}  // namespace shell
