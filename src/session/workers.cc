#include "session/workers.h"

namespace varn {

std::string_view stage_text(CloseStage stage) {
  switch (stage) {
    case CloseStage::kBegin:
      return "begin";
    case CloseStage::kConfirm:
      return "confirm";
    case CloseStage::kClosed:
      return "closed";
  }
  return "begin";
}

std::string_view stage_text(RelistStage stage) {
  switch (stage) {
    case RelistStage::kCapture:
      return "capture";
    case RelistStage::kEtc:
      return "etc";
    case RelistStage::kItem:
      return "item";
    case RelistStage::kItemSecond:
      return "item_second";
    case RelistStage::kSale:
      return "sale";
    case RelistStage::kQuantity:
      return "quantity";
    case RelistStage::kPrice:
      return "price";
    case RelistStage::kSaleOk:
      return "sale_ok";
    case RelistStage::kListed:
      return "listed";
    case RelistStage::kCash:
      return "cash";
    case RelistStage::kConfirm:
      return "confirm";
    case RelistStage::kOpened:
      return "opened";
    case RelistStage::kWatch:
      return "watch";
  }
  return "capture";
}

}  // namespace varn
