/*
 * Bundles the dashboard's request services so that they share one ApiRequestService and one
 * lifetime. Default member initialisers build the whole set, so creating the struct needs no
 * arguments. A coroutine copies the shared pointer before its first await and calls request() on
 * the service it needs; the set then lives until the last such copy is gone.
 */
#pragma once

#include "features/dashboard/services/cloudfront/signed_cookie_services.h"
#include "features/dashboard/services/dashboard/dashboard_services.h"
#include "features/dashboard/services/media/media_services.h"
#include "features/dashboard/services/members/member_services.h"
#include "features/dashboard/services/servers/server_services.h"
#include "features/dashboard/services/users/user_services.h"

// The dashboard's request objects, all over one service, made when the dashboard starts and
// kept for its life. Tasks that outlive the dashboard hold them through a shared pointer.
struct DashboardRequests
{
    // Must stay the first member. Members are constructed in the order of declaration and
    // destroyed in reverse, so this one exists before any service below receives it and is
    // destroyed after all of them.
    ApiRequestService apiRequestService;

    // A service added to this struct follows the same pattern: declare it below apiRequestService
    // and pass that in the initialiser, or it would receive an object that is not yet constructed.
    GetServersService getServersService{apiRequestService};
    GetUserInfoService getUserInfoService{apiRequestService};
    GetServerDashboardService getServerDashboardService{apiRequestService};
    GetServerStorageService getServerStorageService{apiRequestService};
    GetSingleServerMediaService getSingleServerMediaService{apiRequestService};
    GetCloudfrontSignedCookieService getCloudfrontSignedCookieService{apiRequestService};
    GetAssetsCloudfrontSignedCookieService getAssetsCloudfrontSignedCookieService{apiRequestService};
    CreateServerService createServerService{apiRequestService};
    JoinServerService joinServerService{apiRequestService};
    LeaveServerService leaveServerService{apiRequestService};
    DeleteServerService deleteServerService{apiRequestService};
    UpdateServerNameService updateServerNameService{apiRequestService};

    // Handed down to the content area.
    GetServerMembersService getServerMembersService{apiRequestService};
    GetServerBannerService getServerBannerService{apiRequestService};
    GetServerInfoService getServerInfoService{apiRequestService};
    GetInviteCodeService getInviteCodeService{apiRequestService};
    UpdateInviteCodeService updateInviteCodeService{apiRequestService};
    PromoteMemberService promoteMemberService{apiRequestService};
    DemoteAdminService demoteAdminService{apiRequestService};
    BanMemberService banMemberService{apiRequestService};
    KickMemberService kickMemberService{apiRequestService};
    GetServerBansService getServerBansService{apiRequestService};
    UnbanMemberService unbanMemberService{apiRequestService};
    DeleteServerMediaService deleteServerMediaService{apiRequestService};
    AddServerMediaLikeService addServerMediaLikeService{apiRequestService};
    RemoveServerMediaLikeService removeServerMediaLikeService{apiRequestService};
    RecordServerMediaViewService recordServerMediaViewService{apiRequestService};
    UpdateServerAccentColourService updateServerAccentColourService{apiRequestService};
};
