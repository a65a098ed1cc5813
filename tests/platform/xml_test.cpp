/*
 * Feeds literal documents to LoadXml and compares the tree, or its text from ToText, with what is
 * expected. Refusal shows in two ways: LoadXml returns an empty optional, while SetAttribute
 * throws ConversionError.
 */
#include "platform/xml.h"

#include <gmock/gmock.h>
#include <rkdb/exceptions.h>

#include <string>
#include <vector>

namespace rkdb {
namespace {

using namespace std::string_literals;

TEST(XmlTest, LoadsAnySerialisationAndKeepsWhatItDoesNotInterpret) {
  std::optional<XmlElement> root = LoadXml(
      "\xEF\xBB\xBF<?xml version='1.0'?>\r\n"
      "<!DOCTYPE r [<!-- it's > --><!ENTITY e SYSTEM 'file:>'>]><!-- <x/> -->\n"
      "<r >a<p\nv = '\"&lt;&gt;&amp;&apos;&quot;&#65;&#x20AC;&#9;\t\r\n>' />&amp;<![CDATA[<]]>"
      "<q><!--c--><s></s ></q>z</r>\n<?done?>");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->children.size(), 2U);
  // The reference &#9; stays a tab, but a raw tab becomes a space, and so does the pair \r\n, as
  // one line end.
  EXPECT_EQ(*root->children[0].FindAttribute("v"), "\"<>&'\"A\xE2\x82\xAC\t  >");
  root->RemoveChild(root->children[0]);
  root->AppendChild("n").SetAttribute("k", "1");
  // Setting a name again replaces its value, so k appears once below.
  root->children.back().SetAttribute("k", "2");
  // The texts on both sides of the removed element stay, while everything outside the root is
  // dropped.
  EXPECT_EQ(root->ToText(), "<r>a&amp;<![CDATA[<]]><q><!--c--><s/></q>z<n k=\"2\"/></r>");
}

TEST(XmlTest, RefusesWhatIsNotWellFormed) {
  std::string too_deep;
  // Recursion without a depth limit could exhaust the stack here before the missing end tags are
  // noticed.
  for (int i = 0; i < 100'000; ++i) too_deep += "<a>";
  for (const std::string& text :
       std::vector<std::string>{"",
                                "text",
                                "<a>",
                                "<a></b>",
                                "<a/><a/>",
                                "<1/>",
                                "<a b=1/>",
                                "<a b='1'c='2'/>",
                                "<a b='1' b='2'/>",
                                "<a b='<'/>",
                                "<a b='&'/>",
                                "<a b='&#0;'/>",
                                "<a b='&#xD800;'/>",
                                "<a b='&#99999999999;'/>",
                                "<a b='\xFF'/>",
                                "<a>]]></a>",
                                "<?p=?><a/>",
                                "<a><!-- -- --></a>",
                                "<a><![CDATA[</a>",
                                "<!DOCTYPE a [",
                                "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
                                too_deep}) {
    EXPECT_FALSE(LoadXml(text)) << text.substr(0, 50);
  }
}

TEST(XmlTest, AnAttributeComesBackByteForByteOrIsRefused) {
  XmlElement element;
  element.name = "e";
  // A tab or line end written raw would be read back as a space, so ToText has to escape them.
  const std::string value = " <a b='&amp;\"]]>\t\r\n\r \x7F\xC2\x85\xEF\xBF\xBD\xF4\x8F\xBF\xBF ";
  element.SetAttribute("v", value);
  // The suffix s keeps the length, without which "\0" would be an empty string. Among the rest are
  // an overlong form, a surrogate and a code point above U+10FFFF.
  for (const std::string& bad :
       {"\0"s, "\x01"s, "\x80"s, "\xC3"s, "\xC3("s, "\xC0\xAF"s, "\xED\xA0\x80"s, "\xEF\xBF\xBE"s,
        "\xF4\x90\x80\x80"s, "\xFF\x80\x80\x80\x80\x80\x80\x80"s}) {
    EXPECT_THROW(element.SetAttribute("v", bad), ConversionError) << bad;
  }
  // The refused calls in between must have left the first value in place.
  EXPECT_EQ(*LoadXml(element.ToText())->FindAttribute("v"), value);
}

}  // namespace
}  // namespace rkdb
