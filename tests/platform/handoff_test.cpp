/*
 * Takes hand-off blocks through pc::write_handoff_text and back through pc::read_handoff_text, and
 * checks that both refuse bad input with std::invalid_argument. The last test does the same kind
 * of round trip for single-precision numbers written as decimal text.
 */
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "pc/programs.h"

namespace {

TEST(HandOffText, CarriesEveryByteOfTexts) {
    pc::HandOff block;
    // The Odd value needs its explicit length of 9, because a plain literal would end at the NUL
    // before the z.
    block.items = {{"ProductName", "GEAR HOUSING   "},
                   {"CharName", "\x81\xE9\xCD\xFF end"},
                   {"Odd", std::string("a\\b\x01\x7F\n\r\0z", 9)},
                   {"Empty", ""},
                   {"Reserved27", "=x=y"}};
    block.files = {{2, 5, 100}};
    std::string text = pc::write_handoff_text(block);
    EXPECT_NE(text.find("Odd=a\\x5Cb\\x01\\x7F\\x0A\\x0D\\x00z\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OpenFile=2,5,100\n"), std::string::npos);
    pc::HandOff back = pc::read_handoff_text(text);
    ASSERT_EQ(back.items.size(), block.items.size());
    for (std::size_t i = 0; i < block.items.size(); ++i) {
        EXPECT_EQ(back.items[i].name, block.items[i].name);
        EXPECT_EQ(back.items[i].value, block.items[i].value) << block.items[i].name;
    }
    EXPECT_EQ(back.files, block.files);
}

TEST(HandOffText, MalformedTextIsRefused) {
    for (const char* text :
         {"NoEquals\n", "=value\n", "Bad Name=1\n", "A=\\x4\n", "A=\\q00\n", "A=tab\there\n",
          "OpenFile=2,5\n", "OpenFile=0,5,100\n", "OpenFile=2,5,100,1\n", "OpenFile=x,5,100\n",
          "OpenFile=2,5,100\nOpenFile=2,6,100\n", "OpenFile=2,5,100\nOpenFile=3,5,100\n"}) {
        EXPECT_THROW(pc::read_handoff_text(text), std::invalid_argument) << text;
    }
    EXPECT_TRUE(pc::read_handoff_text("").items.empty());
    // A carriage return that ends a line belongs to the line end and is dropped, while the blank
    // before it stays in the value. The escaped one, \x0D, is data and survives.
    auto dos = pc::read_handoff_text("A=1 \r\nB=x\\x0D\r\n");
    ASSERT_EQ(dos.items.size(), 2u);
    EXPECT_EQ(dos.items[0].value, "1 ");
    EXPECT_EQ(dos.items[1].value, "x\r");
    // The writer refuses names the reader could not give back: "A=B" would split at its first
    // equals sign, and OpenFile would be taken for a file line.
    for (const char* name : {"", "Bad Name", "OpenFile", "A=B"}) {
        pc::HandOff block;
        block.items = {{name, "1"}};
        EXPECT_THROW(pc::write_handoff_text(block), std::invalid_argument) << name;
    }
}

TEST(ShortestFloat, ReadsBackToTheSameSingle) {
    const std::pair<float, const char*> cases[] = {
        {5e-10f, "5e-10"},           {0.1f, "0.1"},   {-32768.0f, "-32768"},
        {1.0f / 3.0f, "0.33333334"}, {100.0f, "100"}, {0.0f, "0"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(pc::shortest_float(value), text);
        EXPECT_EQ(std::strtof(pc::shortest_float(value).c_str(), nullptr), value);
    }
}

}  // namespace
