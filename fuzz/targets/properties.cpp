// The parts of an input are the stored XML text, and the name and value of a property to set.
#include "database/properties.h"

#include "target.h"

namespace rkdb {
namespace {

// The third text packs in markup that a reader must step over: a byte order mark, a `]>` inside a
// quoted entity value, CDATA and a nested element. It holds `a` but no `b`.
Inputs MakeSeeds() {
  Inputs seeds;
  for (const std::string xml : {
           "",
           R"(<RkDB><props name="a" value="1"/><props name="b" value="2"/></RkDB>)",
           "\xEF\xBB\xBF<?xml version='1.0' encoding=\"UTF-8\" standalone='yes'?>\n"
           "<!DOCTYPE RkDB SYSTEM 'x' [<!ENTITY e \"]>\"><!-- c -->]><?pi data?>"
           "<RkDB x:y = 'z'>text &amp; <![CDATA[<]]><!-- c --><other><deep/></other>"
           "<props value='&#65;&#x10FFFF;&lt;&gt;&quot;&apos;\r\n\t\xD1\x8F' name='a'></props >"
           "</RkDB><!-- c -->",
       }) {
    // The value mixes characters special to XML, line breaks and characters of three and four
    // bytes.
    seeds.push_back(JoinParts({xml, "a", "<'\"&\t\r\n\xE2\x82\xAC\xF0\x9F\x90\xB3"}));
  }
  return seeds;
}

void Run(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, 3);
  const std::string_view xml = parts[0], name = parts[1], value = parts[2];
  std::string other;
  std::string changed;
  const bool readable = Try([&] { other = ReadProperty(xml, "b"); });
  const bool changes = Try([&] { changed = WithProperty(xml, name, value); });
  // This holds one way only: a readable text may still refuse the change.
  Require(readable || !changes, "a text that cannot be read is not changed");
  if (!changes) return;
  // In the second seed `b` must stay 2 while `a` is set. Setting `b` itself is left to the next
  // check.
  Require(name == "b" || ReadProperty(changed, "b") == other, "other properties keep their values");
  Require(ReadProperty(changed, name) == value, "a property that was set is read back");
}

}  // namespace

const FuzzTarget kPropertiesTarget{"properties", MakeSeeds, Run};

}  // namespace rkdb
