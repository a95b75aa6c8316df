// Makes the sample viewer executable for trying viewcfg: a small MZ-headed file
// (a DOS program that only prints a notice) carrying the default configuration
// block at offset 512. Usage: make_cardview <output file>.
#include <cstdio>
#include <cstring>
#include <vector>

#include "decklib/le.h"
#include "viewerconf/config_record.h"

namespace {

constexpr int SAMPLE_SIZE = 1024;
constexpr int SAMPLE_BLOCK_AT = 512;
constexpr int SAMPLE_HEADER_PARAGRAPHS = 2;  // 32-byte header

// The MZ header: the whole file is the load module behind a 32-byte header.
void sample_header(uint8_t *h) {
    h[0] = 'M';
    h[1] = 'Z';
    put_u16(h + 2, SAMPLE_SIZE % 512);       // bytes in the last page
    put_u16(h + 4, (SAMPLE_SIZE + 511) / 512);  // pages
    put_u16(h + 6, 0);                       // relocations
    put_u16(h + 8, SAMPLE_HEADER_PARAGRAPHS);
    put_u16(h + 10, 0x0010);                 // minimum extra paragraphs
    put_u16(h + 12, 0xFFFF);                 // maximum extra paragraphs
    put_u16(h + 14, 0x0000);                 // SS
    put_u16(h + 16, 0x0800);                 // SP
    put_u16(h + 20, 0x0000);                 // IP
    put_u16(h + 22, 0x0000);                 // CS
    put_u16(h + 24, 0x001C);                 // relocation table
}

// push cs / pop ds / mov dx,msg / mov ah,9 / int 21h / mov ax,4C00h / int 21h
void sample_code(uint8_t *code) {
    static const uint8_t stub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD,
                                   0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
    static const char notice[] = "Sample cardview image: a data file for trying viewcfg.\r\n$";
    std::memcpy(code, stub, sizeof stub);
    std::memcpy(code + sizeof stub, notice, sizeof notice - 1);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("Usage: make_cardview <output file>\n", stderr);
        return 2;
    }
    std::vector<uint8_t> image(SAMPLE_SIZE, 0);
    sample_header(image.data());
    sample_code(image.data() + SAMPLE_HEADER_PARAGRAPHS * 16);
    std::memcpy(image.data() + SAMPLE_BLOCK_AT, default_block, CONFIG_RECORD_SIZE);
    FILE *out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
