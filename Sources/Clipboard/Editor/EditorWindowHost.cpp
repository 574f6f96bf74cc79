/*
 * Defines the window interface's virtual destructor, its only non-pure member.
 */
#include "EditorWindowHost.h"

EditorWindowHost::~EditorWindowHost() = default;
