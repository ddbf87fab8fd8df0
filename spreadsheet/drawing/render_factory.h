#pragma once
// The process-wide slot of the render engine: the component that would lay
// out and draw sheets, cells and objects (page breaks, pictures of ranges,
// autofit of rows and columns). This program installs none, so asking for it
// raises; the slot is there for an engine linked into another program.

#include <memory>

namespace dedodiv {

class TRenderFactory {
 public:
  virtual ~TRenderFactory() = default;

  // Frees the engine installed so far and installs `factory`.
  static void AssignFactory(std::unique_ptr<TRenderFactory> factory);
  static void ReleaseFactory();
  // The installed engine, or null.
  static TRenderFactory* Installed();
};

// The installed render engine; raises the platform's exception "DedoDiv
// render engine has not been initialized for the current platform. ..."
// when there is none.
TRenderFactory& RenderFactory();

}  // namespace dedodiv
