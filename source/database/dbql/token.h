#pragma once

#include <cstdint>

namespace rkdb {

// The tokens of DBQL. Many are only reserved: the grammar has no use for them.
enum class TLexToken : int16_t {
  END_OF_INPUT = 0,
  BADCHAR = 257,

  COMPRESSED,
  CREATE,
  DROP,
  VIEW,
  TABLE,
  INDEX,
  TYPE,
  ON,
  SET,
  INSERT,
  INTO,
  VALUES,
  DETAILED,
  UPDATE,
  BIT,
  USUAL,
  HASH,
  FIELD,
  EXTERNAL,
  MANUAL,
  BYTE,
  WORD,
  INTEGER,
  INT30,
  INT64,
  DOUBLE,
  STRING,
  BLOB,
  LINK,

  IDENT_DQ,   // "a quoted name"
  IDENT,      // name, $name
  CHARCONST,  // 'a string'
  INTCONST,   // -5
  DBL,        // 1.5E3

  DOT,
  COMMA,
  COLON,
  SEMICOLON,
  BAR,
  QUESTION,
  DOLLAR,
  AMPERSAND,
  TILDE,
  MINUS,
  PLUS,
  ASTERISK,
  SLASH,
  PERCENT,
  LEFT_PAREN,
  RIGHT_PAREN,
  LEFT_BRACE,
  RIGHT_BRACE,
  LEFT_BRACKET,
  RIGHT_BRACKET,
  ASSIGN,
  EQUAL,
  NOT_EQUAL,
  GREATER,
  GREATER_EQUAL,
  LESS,
  LESS_EQUAL,

  SPACE,  // white space and comments, which the parser never sees
};

}  // namespace rkdb
