// Anchors the game's object library; every behaviour class registers itself
// in its own file.
