// The page's own pieces of the emscripten runtime.
mergeInto(LibraryManager.library, {
  // The pixel ratio the canvas is drawn at: the device's, up to the page's
  // cap (Module.maxPixelRatio), so that a 3x phone still keeps its frame rate.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Module['maxPixelRatio'] ? Math.min(ratio, Module['maxPixelRatio']) : ratio;
  },
});
