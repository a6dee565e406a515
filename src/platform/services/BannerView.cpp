/*
 * Ties a banner to an ad runtime entry through the id from Create; later calls pass that id, and
 * Destroy zeroes it, which turns further calls into no-ops.
 */
#include "platform/services/BannerView.h"

#include "platform/services/AdRuntime.h"

namespace sq {

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId))
{
    id_ = AdRuntime::Current().Create(this, adUnitId_);
    AdRuntime::Current().SetBannerLayout(id_, size, position);
}

BannerView::~BannerView()
{
    Destroy();
}

void BannerView::LoadAd(const AdRequest& request)
{
    if (id_) AdRuntime::Current().Load(id_, request);
}

void BannerView::Show()
{
    if (id_) AdRuntime::Current().SetBannerVisible(id_, true);
}

void BannerView::Hide()
{
    if (id_) AdRuntime::Current().SetBannerVisible(id_, false);
}

void BannerView::Destroy()
{
    if (!id_) return;
    // With no live runtime to give the id back to, Destroy only clears it.
    if (AdRuntime* ads = AdRuntime::Live()) ads->Destroy(id_);
    id_ = 0;
}

}  // namespace sq
