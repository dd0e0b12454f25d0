#pragma once

// An exercise module and the program that called its MakeForm share one application object.
// MakeForm returns nothing, so the module marks there when its exercise could not begin (a
// server that is full, a table in use): the caller then does not judge a turn that never was.
namespace ModuleStart {

// Called by the program before MakeForm.
void Clear();
// Called by the module when it gives up before its exercise form runs.
void MarkFailed();
bool Failed();

} // namespace ModuleStart
