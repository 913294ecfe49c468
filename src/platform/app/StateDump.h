#pragma once
// The JSON state dump: the scene, the time, every object with every field of every
// component (public and private, under its own name), every material (colours, emission,
// keywords), every light (enabled, shining, intensity, colour), the settings store and the log.

#include <string>

namespace gloam {

class Runtime;

std::string dumpState(Runtime& runtime);
bool writeStateDump(Runtime& runtime, const std::string& path);

}  // namespace gloam
