// How many threads the recognition engine may use.
#pragma once

// Keeps every parallel region of an engine built with OpenMP on the calling thread; does nothing
// for an engine built without it. Called on every thread that runs an engine, before it does.
void KeepEngineOnCallingThread();
