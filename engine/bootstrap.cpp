// Replaced by the engine sources.
namespace engine_bootstrap { int unused = 0; }
