// The web build's stb: the implementations of the parts the game uses (the
// desktop links Debian's compiled libstb).
#define STB_IMAGE_IMPLEMENTATION
// Only the kinds of picture the material loader looks for; the other
// decoders would only add to the download.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#include <stb_vorbis.h>
