#pragma once
// OpenGL entry points, linked directly from libGL. The renderer sticks to the
// subset shared by OpenGL ES 3.0 and desktop OpenGL 3.3 core, so the same
// calls work in either kind of context.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
