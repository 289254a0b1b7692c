#pragma once
// Statements whose parameters the client and the server must read alike, on every engine:
// the client's parameter list (read without knowing the engine) and the server's binding
// (read as its engine) come from these rows. Any suite that reads parameters can run them.

#include <QStringList>
#include <array>

namespace sqlcases {

struct ParameterCase {
  const char* name;
  const char16_t* sql;
  QStringList names;  // distinct, in order of first appearance, as written
};

inline const std::array<ParameterCase, 12>& ParameterCases() {
  static const std::array<ParameterCase, 12> cases = {{
      {"BlockCommentHidesAMarker", u"SELECT * FROM T WHERE A = :P /* :Q */", {"P"}},
      {"NameStartsWithALetter", u"SELECT * FROM T WHERE A = :1P AND B = :_P2", {"_P2"}},
      {"SliceOrBracketNameIsNoMarker", u"SELECT X[a:b] FROM T WHERE C = :P", {"P"}},
      {"CastIsNoMarker", u"SELECT A::text FROM T WHERE B = :PIN_RMT", {"PIN_RMT"}},
      {"QuotedTextIsNoMarker", u"SELECT ':NO', \":TAMPOCO\" FROM T WHERE A = :SI", {"SI"}},
      {"TimeInQuotes", u"WHERE H = '10:15:00' AND D = :PDT_FECHA", {"PDT_FECHA"}},
      {"LineComment", u"SELECT 1 -- :NO\nFROM T WHERE X = :SI", {"SI"}},
      {"DoubledQuoteStaysInside", u"WHERE A = 'it''s :NO' AND B = :SI", {"SI"}},
      {"OnceEachLetterCaseIgnored", u"WHERE A = :P_X OR :p_x = 0 AND B = :P$1#", {"P_X", "P$1#"}},
      {"MarkerRightAfterAName", u"WHERE A=:P_A AND B=(:P_B)", {"P_A", "P_B"}},
      {"AssignmentIsNoMarker", u"SELECT A := 1, :P", {"P"}},
      {"LoneColon", u"SELECT : FROM T", {}},
  }};
  return cases;
}

}  // namespace sqlcases
