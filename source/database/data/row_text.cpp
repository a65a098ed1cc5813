#include "database/data/row_text.h"

#include "database/data/row_walk.h"

namespace rkdb {
namespace {

class TextWriter : public RowVisitor {
 public:
  template <class Node>
  static std::string Write(Node& node) {
    TextWriter writer;
    WalkRow(node, writer);
    return std::move(writer.text_);
  }

  void OpenGroup(const RkDBGroupImpl& /*group*/) { text_ += "( "; }
  void CloseGroup() { text_ += " )"; }

  void Field(const RkDBGroupImpl& group, int32_t index) {
    if (index != 0) text_ += ", ";
    text_ += group.Schema().Fields()[index].Info.Name;
    text_ += ": ";
  }

  int32_t OpenArray(RkDBArrayImpl& array) {
    text_ += "[ ";
    return array.GetCount();
  }
  void CloseArray() { text_ += " ]"; }

  void Element(RkDBArrayImpl& /*array*/, int32_t index) {
    if (index != 0) text_ += ", ";
  }

  void Value(RkDBValueImpl& value) { text_ += value.AsText(); }

 private:
  std::string text_;
};

}  // namespace

std::string RowText(RkDBGroupImpl& group) { return TextWriter::Write(group); }

std::string RowText(RkDBArrayImpl& array) { return TextWriter::Write(array); }

}  // namespace rkdb
