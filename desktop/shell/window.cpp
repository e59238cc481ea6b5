// The window: SDL2 for the window and events, Dear ImGui for the widgets,
// OpenGL 3 to draw them.
#include "shell/window.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <cstdlib>
#include <string_view>

#include "shell/fonts.h"
#include "shell/textures.h"

namespace shell {

namespace {

// Frames drawn after the last input: ImGui settles hover and focus changes
// over a frame or two.
constexpr int kFramesAfterInput = 3;
constexpr Uint32 kAnimationFrameMs = 16;

class SdlRepaint final : public desktop::Repaint {
 public:
  explicit SdlRepaint(Uint32 type) : type_(type) {}
  void request() override {
    SDL_Event event{};
    event.type = type_;
    SDL_PushEvent(&event);
  }

 private:
  Uint32 type_;
};

// GL entry points the shell itself needs, fetched from the context.
struct Gl {
  using Viewport = void (*)(int, int, int, int);
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  Viewport viewport = nullptr;
  ClearColor clear_color = nullptr;
  Clear clear = nullptr;
  bool load() {
    viewport = reinterpret_cast<Viewport>(SDL_GL_GetProcAddress("glViewport"));
    clear_color = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    return viewport != nullptr && clear_color != nullptr && clear != nullptr;
  }
};
constexpr unsigned kGlColorBufferBit = 0x00004000;

// libwayland finds its socket through these; without them it only complains.
bool wayland_reachable() {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (socket != nullptr && *socket != '\0') || (runtime != nullptr && *runtime != '\0') ||
         (display != nullptr && display[0] == '/');
}

// Only the X11 and Wayland drivers: never a console or offscreen fallback.
std::optional<std::string> start_video() {
  if (SDL_Init(SDL_INIT_EVENTS) != 0) return std::string(SDL_GetError());
  std::string errors;
  for (const char* driver : {"x11", "wayland"}) {
    if (std::string_view(driver) == "wayland" && !wayland_reachable()) {
      if (!errors.empty()) errors += "; ";
      errors += "wayland: no WAYLAND_SOCKET and no XDG_RUNTIME_DIR";
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return std::nullopt;
    if (!errors.empty()) errors += "; ";
    errors += std::string(driver) + ": " + SDL_GetError();
  }
  return errors;
}

void set_icon(SDL_Window* window, const Icon& icon) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                                            icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

std::optional<std::string> run_window(const WindowOptions& options, const Creator& create) {
  // The application id must be in place before SDL starts.
  setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 1);
  SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (auto error = start_video()) return error;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return std::string(SDL_GetError());
  SDL_SetWindowMinimumSize(window, options.min_width, options.min_height);
  if (options.icon) set_icon(window, *options.icon);
  SDL_GLContext gl_context = SDL_GL_CreateContext(window);
  if (gl_context == nullptr) return std::string(SDL_GetError());
  SDL_GL_MakeCurrent(window, gl_context);
  SDL_GL_SetSwapInterval(1);
  Gl gl;
  if (!gl.load()) return std::string("OpenGL entry points are missing");

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is saved
  io.LogFilename = nullptr;
  ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
  if (!ImGui_ImplOpenGL3_Init("#version 130")) return std::string("OpenGL 3 is not available");
  // Pasted text may hold characters whose glyphs are not baked yet.
  static const char* (*const clipboard_text)(void*) = io.GetClipboardTextFn;
  io.GetClipboardTextFn = [](void* user) -> const char* {
    const char* text = clipboard_text(user);
    if (text != nullptr) want_glyphs(text);
    return text;
  };

  const Uint32 repaint_event = SDL_RegisterEvents(1);
  std::unique_ptr<App> app = create(std::make_shared<SdlRepaint>(repaint_event));

  int frames_left = kFramesAfterInput;
  bool running = true;
  while (running) {
    SDL_Event event;
    bool have_event = false;
    if (frames_left > 0) {
      have_event = SDL_PollEvent(&event) != 0;
    } else if (app->animating()) {
      have_event = SDL_WaitEventTimeout(&event, kAnimationFrameMs) != 0;
    } else {
      have_event = SDL_WaitEvent(&event) != 0;
    }
    while (have_event) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
          event.window.windowID == SDL_GetWindowID(window))
        running = false;
      if (event.type == SDL_TEXTINPUT) want_glyphs(event.text.text);
      if (event.type != repaint_event) ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        // The modifiers as they were at this key: SDL's current state already
        // holds every queued event, such as the release of Ctrl after Ctrl+K.
        const Uint16 mod = event.key.keysym.mod;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
      }
      frames_left = kFramesAfterInput;
      // ImGui sees a key only as down or up at the start of a frame: a press
      // and its release in one batch would vanish, so a press ends the batch.
      if (event.type == SDL_KEYDOWN) break;
      have_event = SDL_PollEvent(&event) != 0;
    }
    if (!running) break;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (refresh_fonts()) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    // The texture holds the glyphs now; the atlas's own copies of its pixels
    // (some 20 MB) are not needed until it is baked again.
    io.Fonts->ClearTexData();
    ImGui::NewFrame();
    app->update();
    ImGui::Render();
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    gl.viewport(0, 0, w, h);
    gl.clear_color(0.96f, 0.96f, 0.97f, 1.0f);
    gl.clear(kGlColorBufferBit);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
    // Textures released during the frame were still in its draw lists.
    free_released_textures();
    if (frames_left > 0) --frames_left;
  }
  // The process ends right after: workers may still run, so nothing is torn
  // down here.
  return std::nullopt;
}

}  // namespace shell
